// The ut08 screen's tests come with the screen.
