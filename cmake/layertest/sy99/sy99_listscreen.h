#pragma once
// A screen base that several modules use, left in one module.
