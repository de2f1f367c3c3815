/*
 * Makes a system, language or company database from a folder of SQL script files.
 * createDatabaseFromScripts() runs the database script on one connection and then makes the tables
 * through another, either in one transaction (runSchemaScripts) or, for a company whose dialect
 * has several table sessions, on several connections at once (runCompanyScriptsApart). Both ways
 * write the version stamp after the scripts, in the last transaction. A refusal leads to a second
 * run, one batch at a time. withJournalPurge() stands apart from this: it brackets work done
 * inside a caller's transaction.
 */
#include "foundation/schemascripts.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/schemaupgrade.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <exception>
#include <thread>
#include <vector>

namespace orvel {

namespace {

// File names in the script folder, run in this order by runSchemaScripts(). Some of them, such as
// apps.txt and Languages.txt, are also in CompanyScripts, so a change to one of those files
// changes both kinds of database.
const char* const SystemScripts[] = {
    "apps.txt",     "aprpth.txt",   "arrpth.txt",    "clirpt.txt",  "comp.txt",    "glmrpt.txt",
    "glrpt.txt",    "glrpth.txt",   "import.txt",    "ivrpt.txt",   "ivrpth.txt",  "Languages.txt",
    "Menus.txt",    "prodrpt.txt",  "sarpth.txt",    "sarpt.txt",   "suprpt.txt",  "svrpt.txt",
    "svrpth.txt",   "taxrates.txt", "taxratesP.txt", "TaxRep.txt",  "TaxRepP.txt", "Taxrpt.txt",
    "usercomp.txt", "userdb.txt",   "virmem.txt",    "Session.txt", "Locks.txt",   "BackupList.txt",
    "RemoteUpd.txt"};

// The order matters in two ways. A single session runs the list from top to bottom, so a script
// that uses another script's table has to stand after it. runCompanyScriptsApart() cuts the list
// into parts by position: there a script that makes tables may run before an earlier one, while
// the scripts put off to the end keep their order among themselves. A name added here moves the
// cuts between the parts and needs no other change there.
const char* const CompanyScripts[] = {"apchqd.txt",
                                      "apchqdtmp.txt",
                                      "apchqdx.txt",
                                      "apchqfrm.txt",
                                      "apchqfrm1.txt",
                                      "apchqfrm1x.txt",
                                      "apchqfrm2.txt",
                                      "apchqfrm2x.txt",
                                      "apchqfrm4.txt",
                                      "apchqfrm4x.txt",
                                      "apchqfrmx.txt",
                                      "apchqh.txt",
                                      "apchqhtmp.txt",
                                      "apchqhx.txt",
                                      "apchVAT.txt",
                                      "apfrm.txt",
                                      "apLabelFormat.txt",
                                      "aplabs.txt",
                                      "apori.txt",
                                      "aporidel.txt",
                                      "apps.txt",
                                      "aprpth.txt",
                                      "apterr.txt",
                                      "aptmp.txt",
                                      "ardepo.txt",
                                      "arecfrm.txt",
                                      "arecfrm1.txt",
                                      "arecfrm1x.txt",
                                      "arecfrm2.txt",
                                      "arecfrm2x.txt",
                                      "arecfrmx.txt",
                                      "arfrm.txt",
                                      "arLabelFormat.txt",
                                      "arlabs.txt",
                                      "arori.txt",
                                      "aroriDel.txt",
                                      "arrpth.txt",
                                      "arterms.txt",
                                      "arterr.txt",
                                      "artmp.txt",
                                      "AutoPoDtemp.txt",
                                      "batchori.txt",
                                      "budgetd.txt",
                                      "budgetdtmp.txt",
                                      "budgeth.txt",
                                      "cap.txt",
                                      "caph.txt",
                                      "captmp.txt",
                                      "CapUndo.txt",
                                      "cap_temp.txt",
                                      "car.txt",
                                      "carh.txt",
                                      "cartmp.txt",
                                      "CarUndo.txt",
                                      "car_temp.txt",
                                      "CaxJC.txt",
                                      "cdbatch.txt",
                                      "cdoridet.txt",
                                      "cdoridetDel.txt",
                                      "cdorihdr.txt",
                                      "CdoriHdrDel.txt",
                                      "cffrm.txt",
                                      "cf1frm.txt",
                                      "cf1frm1.txt",
                                      "cf1frm2.txt",
                                      "cfahdr.txt",
                                      "cfdet.txt",
                                      "cfdeta.txt",
                                      "cfdettemp.txt",
                                      "cfdettmp.txt",
                                      "cfhdr.txt",
                                      "cfhdra.txt",
                                      "cfhdrtemp.txt",
                                      "cfLabelFormat.txt",
                                      "Cflabs.txt",
                                      "cfpkey.txt",
                                      "cfps.txt",
                                      "cfrdet.txt",
                                      "cfrdettmp.txt",
                                      "cfrhd.txt",
                                      "cftmp.txt",
                                      "cheque.txt",
                                      "chequen.txt",
                                      "chqdet.txt",
                                      "chqhdr.txt",
                                      "cli.txt",
                                      "CliCon.txt",
                                      "CliCyln.txt",
                                      "clirpt.txt",
                                      "comp.txt",
                                      "concil.txt",
                                      "CoreLines.txt",
                                      "crbatch.txt",
                                      "croridet.txt",
                                      "croridetDel.txt",
                                      "crorihdr.txt",
                                      "CroriHdrDel.txt",
                                      "ctrl.txt",
                                      "cxtmp.txt",
                                      "DrillCrDet.txt",
                                      "DrillCrHdr.txt",
                                      "drillsales.txt",
                                      "EMailClientTrace.txt",
                                      "EMailMessages.txt",
                                      "EMailSuppTrace.txt",
                                      "export.txt",
                                      "fa1frm.txt",
                                      "Fa1frm1.txt",
                                      "Fa1frm1x.txt",
                                      "fa1frm2.txt",
                                      "fa1frm2x.txt",
                                      "fa1frmx.txt",
                                      "fa2frm.txt",
                                      "Fa2frm1.txt",
                                      "fa2frm2.txt",
                                      "fa3frm.txt",
                                      "Fa3frm1.txt",
                                      "fa3frm2.txt",
                                      "fa4frm.txt",
                                      "Fa4frm1.txt",
                                      "FA4frm2.txt",
                                      "facore.txt",
                                      "factrl.txt",
                                      "FaCylinder.txt",
                                      "FaCylinderH.txt",
                                      "fadet.txt",
                                      "fadet2.txt",
                                      "fadet2tmp.txt",
                                      "fadeta.txt",
                                      "fadeta2.txt",
                                      "fadettmp.txt",
                                      "fafrm1.txt",
                                      "fafrm2.txt",
                                      "fafrm3.txt",
                                      "fafrm4.txt",
                                      "fahdr.txt",
                                      "fahdra.txt",
                                      "faLabelFormat.txt",
                                      "falabs.txt",
                                      "fapkey.txt",
                                      "faps.txt",
                                      "faserouttmp.txt",
                                      "fatrx.txt",
                                      "fstmp.txt",
                                      "gla.txt",
                                      "glacopy.txt",
                                      "glasort.txt",
                                      "glatmp.txt",
                                      "glfs.txt",
                                      "glfsptmp.txt",
                                      "glfstag.txt",
                                      "glfstagTemp.txt",
                                      "glfstagtmp.txt",
                                      "glm.txt",
                                      "glmcopy.txt",
                                      "glmrpt.txt",
                                      "glrpt.txt",
                                      "glrpth.txt",
                                      "Glstatus.txt",
                                      "gltmp.txt",
                                      "gltmprpt.txt",
                                      "glundo.txt",
                                      "glundoap.txt",
                                      "gsmsp.txt",
                                      "GSMTariff.txt",
                                      "import.txt",
                                      "invtmp.txt",
                                      "ivcpri.txt",
                                      "ivctrl.txt",
                                      "ivinv.txt",
                                      "ivkit.txt",
                                      "ivkit1.txt",
                                      "ivLabelFormat.txt",
                                      "ivlabs.txt",
                                      "ivmag.txt",
                                      "ivpchg.txt",
                                      "ivprod.txt",
                                      "ivrpt.txt",
                                      "ivrpth.txt",
                                      "ivser.txt",
                                      "ivserin.txt",
                                      "ivserintmp.txt",
                                      "ivserintmpHdr.txt",
                                      "ivserout.txt",
                                      "ivserouttmp.txt",
                                      "ivtict.txt",
                                      "ivtmp.txt",
                                      "ivtrxd.txt",
                                      "ivtrxdh.txt",
                                      "ivtrxdx.txt",
                                      "ivtrxh.txt",
                                      "ivtrxhh.txt",
                                      "ivtrxhx.txt",
                                      "jgld.txt",
                                      "jgldr.txt",
                                      "jgldrv.txt",
                                      "jgldori.txt",
                                      "jgldtmp.txt",
                                      "jglh.txt",
                                      "jglhr.txt",
                                      "jglhrv.txt",
                                      "jglhtmp.txt",
                                      "jglhori.txt",
                                      "Languages.txt",
                                      "Menus.txt",
                                      "optgrp.txt",
                                      "optgrpd.txt",
                                      "optlst.txt",
                                      "pensoft.txt",
                                      "PeriodRanges.txt",
                                      "Periods.txt",
                                      "prodrpt.txt",
                                      "programs.txt",
                                      "psastatmp.txt",
                                      "psastatp.txt",
                                      "psastats.txt",
                                      "psastatsp.txt",
                                      "psvstatc.txt",
                                      "psvstatcp.txt",
                                      "psvstatl.txt",
                                      "psvstatm.txt",
                                      "psvstatml.txt",
                                      "psvstatmp.txt",
                                      "psvstatp.txt",
                                      "psvstats.txt",
                                      "psvstatsl.txt",
                                      "psvstatt.txt",
                                      "recchqd.txt",
                                      "recchqh.txt",
                                      "RecChVAT.txt",
                                      "recurcheque.txt",
                                      "sarpt.txt",
                                      "sarpth.txt",
                                      "sastatmp.txt",
                                      "sastatp.txt",
                                      "sastats.txt",
                                      "sastatsp.txt",
                                      "session.txt",
                                      "ShipVias.txt",
                                      "slsm.txt",
                                      "sup.txt",
                                      "SupCon.txt",
                                      "suprpt.txt",
                                      "svrpt.txt",
                                      "svrpth.txt",
                                      "svstatc.txt",
                                      "svstatcp.txt",
                                      "svstatcp_py.txt",
                                      "svstatc_py.txt",
                                      "svstatl.txt",
                                      "svstatl_py.txt",
                                      "svstatm.txt",
                                      "svstatml.txt",
                                      "svstatml_py.txt",
                                      "svstatmp.txt",
                                      "svstatmp_py.txt",
                                      "svstatm_py.txt",
                                      "svstatp.txt",
                                      "svstatp_py.txt",
                                      "svstats.txt",
                                      "svstatsl.txt",
                                      "svstatsl_py.txt",
                                      "svstats_py.txt",
                                      "svstatt.txt",
                                      "taxrates.txt",
                                      "taxratesP.txt",
                                      "TaxRep.txt",
                                      "TaxRepP.txt",
                                      "Taxrpt.txt",
                                      "tbtmp.txt",
                                      "TempCoreLines.txt",
                                      "tjld.txt",
                                      "tjldtmp.txt",
                                      "tjlh.txt",
                                      "tmpcom.txt",
                                      "tmpcom1.txt",
                                      "Transactions.txt",
                                      "trkdb.txt",
                                      "usercomp.txt",
                                      "userdb.txt",
                                      "VatTmp.txt",
                                      "virmem.txt",
                                      "PeriodRangesP.txt",
                                      "JgldAfterDelete.txt",
                                      "JgldAfterInsert.txt",
                                      "JgldAfterUpdate.txt",
                                      "TjldAfterDelete.txt",
                                      "TjldAfterInsert.txt",
                                      "TjldAfterUpdate.txt",
                                      "WhichPeriod.txt",
                                      "WhichPeriodP.txt",
                                      "fiscalyear.txt"};

// The screen codes of the language tables; ut08 comes last, outside the pairs.
const char* const ScreenCodes[] = {"ap01",
                                   "ap02",
                                   "ap03",
                                   "ap04",
                                   "ap05",
                                   "ap06",
                                   "ap08",
                                   "ap09",
                                   "ap10",
                                   "ap11",
                                   "ap12",
                                   "ap13",
                                   "ap14",
                                   "ap15",
                                   "ap16",
                                   "apterr_frm",
                                   "apterr_lookfrm",
                                   "apundo",
                                   "ar01",
                                   "ar02",
                                   "ar03",
                                   "ar04",
                                   "ar05",
                                   "ar06",
                                   "ar07",
                                   "ar08",
                                   "ar10",
                                   "ar11",
                                   "ar12",
                                   "ar13",
                                   "ar14",
                                   "ar15",
                                   "ar17",
                                   "arterms",
                                   "arterms_lookfrm",
                                   "arterr",
                                   "arterr_lookfrm",
                                   "backup",
                                   "budget",
                                   "cf01",
                                   "cf02",
                                   "cf03",
                                   "cf04",
                                   "cf05",
                                   "cf06",
                                   "cf07",
                                   "cf09",
                                   "cf11",
                                   "cf12",
                                   "cfaDoc",
                                   "cfDoc",
                                   "client_lookfrm",
                                   "complook",
                                   "creco",
                                   "Export",
                                   "fa01",
                                   "fa020",
                                   "fa02",
                                   "fa03",
                                   "fa04",
                                   "fa05",
                                   "fa06",
                                   "fa07",
                                   "fa10",
                                   "fa11",
                                   "fa12",
                                   "fa13",
                                   "fa14",
                                   "fa16",
                                   "fa17",
                                   "fa25",
                                   "fa30",
                                   "fa34",
                                   "FaDoc",
                                   "finished",
                                   "getComp",
                                   "getuser",
                                   "gl01",
                                   "gl03",
                                   "gl04",
                                   "gl05",
                                   "gl07",
                                   "gl08",
                                   "gl09",
                                   "gl10",
                                   "gl12",
                                   "gl13",
                                   "gl14",
                                   "gl15",
                                   "gl16",
                                   "gl18",
                                   "gl19",
                                   "gl20",
                                   "gl22",
                                   "gl23",
                                   "gl24",
                                   "gl25",
                                   "gl26",
                                   "glfs",
                                   "glgetrpt",
                                   "glgetrrpt",
                                   "glmlookfrm",
                                   "Import",
                                   "iv01",
                                   "iv02",
                                   "iv04",
                                   "iv06",
                                   "iv07",
                                   "iv08",
                                   "iv09",
                                   "iv10",
                                   "iv11",
                                   "iv12",
                                   "iv13",
                                   "iv14",
                                   "iv15",
                                   "iv16",
                                   "iv18",
                                   "iv19",
                                   "iv20",
                                   "iv21",
                                   "ivgetlc",
                                   "ivgetstore",
                                   "MainMenu",
                                   "mcomp",
                                   "mtools",
                                   "qrptPrev",
                                   "RepExport",
                                   "reprint",
                                   "reprintrec",
                                   "RepStatus",
                                   "SalesMan_lookfrm",
                                   "supplier_lookfrm",
                                   "undoar",
                                   "userlook",
                                   "ut02",
                                   "ut03",
                                   "ut06",
                                   "ut07",
                                   "ut09",
                                   "ut10",
                                   "ut11",
                                   "ut12",
                                   "ut13"};

} // namespace

// Gives file names without the folder, which the callers put in front. The language database gets
// an empty list, because its tables come from one script that is run again for each name of
// languageTables().
QStringList schemaScripts(SchemaDatabase which) {
    QStringList scripts;
    switch (which) {
    case SchemaDatabase::System:
        for (const char* s : SystemScripts)
            scripts << QString::fromLatin1(s);
        break;
    case SchemaDatabase::Language:
        break;
    case SchemaDatabase::Company:
    case SchemaDatabase::AddedCompany:
        for (const char* s : CompanyScripts) {
            const QString name = QString::fromLatin1(s);
            // An added company does without these two scripts. The comparison is exact, so the
            // names must be spelled here as they are in CompanyScripts.
            if (which == SchemaDatabase::AddedCompany &&
                (name == QLatin1String("usercomp.txt") || name == QLatin1String("userdb.txt")))
                continue;
            scripts << name;
        }
        break;
    }
    return scripts;
}

// Builds the names in the order in which runSchemaScripts() makes the tables. A first pass over
// the codes gives the en and fr tables, a second one the enu tables: ap01en and ap01fr open the
// list, and ap01enu follows the fr table of the last code.
QStringList languageTables() {
    QStringList tables;
    for (const char* code : ScreenCodes) {
        const QString c = QString::fromLatin1(code);
        // The table help has no language suffix and no code of its own, so it is put in by hand
        // just before Importen and Importfr. The second pass has no such case, which keeps it in
        // the list once.
        if (c == QLatin1String("Import"))
            tables << QStringLiteral("help");
        tables << c + QStringLiteral("en") << c + QStringLiteral("fr");
    }
    for (const char* code : ScreenCodes)
        tables << QString::fromLatin1(code) + QStringLiteral("enu");
    // Tables whose code is not in ScreenCodes are added by their full names. A new set belongs at
    // the end, so that the tables before it keep their places.
    tables << QStringLiteral("ut08en") << QStringLiteral("ut08enu") << QStringLiteral("ut08fr");
    // The repair utility's texts, after the fixed list so no table moves.
    tables << QStringLiteral("repairen") << QStringLiteral("repairfr")
           << QStringLiteral("repairenu");
    // The statistics graph of the statistics displays.
    tables << QStringLiteral("statgraphen") << QStringLiteral("statgraphfr")
           << QStringLiteral("statgraphenu");
    return tables;
}

namespace {

// Whether every batch of a script makes a table or an index: such scripts depend on no other
// script's objects (the company scripts' indexes are on their own script's tables), so they may
// run in any session; the rest (functions, triggers) run after them all.
bool makesTablesOnly(const QStringList& batches) {
    // Without a multiline option the pattern is tied to the start of the batch. "CREATE UNIQUE
    // INDEX x ON t" passes; a batch that opens with a comment or with CREATE TRIGGER does not, and
    // its script waits for the last transaction.
    static const QRegularExpression tableOrIndex(
        QStringLiteral("^\\s*CREATE\\s+(TABLE|(UNIQUE\\s+)?INDEX)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    // One of these words in a table's batch can mean that it needs another table: a foreign key,
    // inheritance, a copied column list or a query. The test looks at words and not at syntax, so
    // LIKE in a check constraint counts as well. Such a script is merely put off until the tables
    // of all sessions exist.
    static const QRegularExpression otherTable(
        QStringLiteral("\\b(REFERENCES|INHERITS|LIKE|SELECT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // One batch that fails the test decides for the whole script. A table and the trigger that
    // follows it in the same script therefore stay together, in the script's own order, instead of
    // being split between two transactions.
    for (const QString& batch : batches)
        if (!tableOrIndex.match(batch).hasMatch() || otherTable.match(batch).hasMatch())
            return false;
    // The loop passes an empty list, so it is ruled out here. For the caller the answer makes no
    // difference, as there is nothing to add to either list.
    return !batches.isEmpty();
}

// Makes one session's share of the tables. commit() is reached only when every batch went through;
// an exception leaves the transaction uncommitted and goes to the caller, which keeps it until the
// other sessions have ended. Worker threads call this with a connection of their own, the calling
// thread with db.
void sendInTransaction(Connection& db, const QStringList& batches) {
    Transaction transaction(db);
    // The dialect's setting has to come before the batches it is meant for. A dialect that has
    // none returns an empty text, and then no statement is sent.
    if (const QString alone = db.dialect().indexesBuiltAlone(); !alone.isEmpty())
        db.exec(alone);
    db.executeBatches(batches);
    transaction.commit();
}

// A company's scripts gathered into one text a session: the scripts that make only tables and
// their indexes dealt among the dialect's table sessions by their place in the list (the list's
// first part to a connection of its own to `target` on a thread of its own, ..., its last part
// to this thread's `db`), each session one transaction; then, once all of them committed, the
// other scripts and the version stamp in one transaction of `db`. Making a table is catalogue
// work of the server (its rows, its toast table, identity sequence and indexes, their files),
// one core a session; a part's session starts as soon as its scripts are read, while the next
// part's are. A failure of any session fails the whole once all sessions ended; the tables the
// others made stay committed (the caller makes the catalog again).
void runCompanyScriptsApart(Connection& db, const QString& target, const QString& sqlFolder,
                            SchemaDatabase which, const QList<ScriptSubstitution>& substitutions,
                            const SchemaProgress& progress) {
    // At least 2 here, since createDatabaseFromScripts() takes this path only for a dialect with
    // more than one table session. The index sessions - 1 used below, the slot of this thread's
    // own part, relies on that.
    const int sessions = db.dialect().tableSessions();
    const QDir folder(sqlFolder);
    ScriptRunner runner(db);
    // The runner serves as a reader here: with gathering on, run() keeps a script's batches and
    // takeGathered() hands them over. The batches reach a database later, through
    // sendInTransaction() or the last transaction.
    runner.setGathering(true);
    const QStringList scripts = schemaScripts(which);
    // Kept apart so that no session's list moves while another thread reads it.
    std::vector<QStringList> parts(sessions);
    // Batches for the last transaction. This thread alone fills the list while it reads the parts
    // one after another, so the scripts stay in the order of CompanyScripts whatever session their
    // neighbours went to.
    QStringList after;
    // One slot a session, the last one for this thread. A thread writes its own slot and the slots
    // are read after the joins, so no lock is needed.
    std::vector<std::exception_ptr> failures(sessions);
    std::vector<std::thread> others;
    // An exception must not leave this function while a started thread is unjoined, because
    // destroying a joinable std::thread ends the program. The try therefore covers the reading of
    // the scripts and the starting of the threads as well as this thread's own sending, and what
    // is thrown is kept until after the joins.
    try {
        for (int session = 0; session < sessions; ++session) {
            // The cuts come from multiplying before dividing, so neighbouring parts meet without
            // gap or overlap and the remainder is spread. Ten scripts on 4 sessions are cut at 0,
            // 2, 5, 7 and 10, which gives parts of 2, 3, 2 and 3 scripts. With fewer scripts than
            // sessions some parts are empty.
            const qsizetype first = scripts.size() * session / sessions;
            const qsizetype end = scripts.size() * (session + 1) / sessions;
            for (qsizetype i = first; i < end; ++i) {
                // Called from this thread alone, so the callback needs no locking. It reports a
                // script when it is about to be read and not when its tables are made: after the
                // last report the sessions may still be at work.
                if (progress)
                    progress(int(i), int(scripts.size()), scripts[i]);
                runner.run(folder.filePath(scripts[i]), substitutions);
                // Taken after each script, so that the list holds this script's batches alone and
                // makesTablesOnly() can judge the script as a whole.
                const QStringList batches = runner.takeGathered();
                if (makesTablesOnly(batches))
                    parts[session] << batches;
                else
                    after << batches;
            }
            // The part is complete when its thread starts, and from then on the loop writes other
            // elements of parts. session is captured by value because the loop goes on changing
            // it; the rest is captured by reference and outlives the threads, which are joined
            // before the function ends. The last part gets no thread, as this thread sends it
            // itself.
            if (session + 1 < sessions)
                others.emplace_back([&, session] {
                    try {
                        // Opened inside the thread's try, so that a connection that cannot be made
                        // is recorded like a refused batch. An exception that left the thread's
                        // function would end the whole program.
                        Connection own(target);
                        sendInTransaction(own, parts[session]);
                    } catch (...) {
                        failures[session] = std::current_exception();
                    }
                });
        }
        // Comes after the loop, because this thread reads the scripts of all parts first. The last
        // part is thus the last to start, while the earlier ones may already be done.
        sendInTransaction(db, parts[sessions - 1]);
    } catch (...) {
        // Whatever stopped this thread goes into the last slot, even when it happened while
        // reading for an earlier session. The parts that had no thread by then are not sent at
        // all.
        failures[sessions - 1] = std::current_exception();
    }
    // The wait is needed after a failure too: no session may still be making tables when the
    // caller drops the catalog. The join also makes what the threads wrote into their slots
    // visible to this one.
    for (std::thread& other : others)
        other.join();
    // The failure of the lowest session is the one thrown and the others are dropped. With 4
    // sessions and failures in slots 1 and 3, the caller gets that of slot 1; this thread's own
    // failure is passed on when no other session has one.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    // Reached only when every part has committed, so the functions and triggers find the tables of
    // all the sessions and not just those made through db. The stamp shares this transaction: if
    // one of these batches is refused, no stamp is committed either.
    Transaction transaction(db);
    db.executeBatches(after);
    // Made by this program: at its schema version, with no step to run.
    stampSchemaVersion(db, which, sqlFolder);
    transaction.commit();
}

// The scripts of a database after its database script, and its version stamp, in one
// transaction of `db`: gathered into one text or sent a batch at a time.
void runSchemaScripts(Connection& db, const QString& sqlFolder, SchemaDatabase which,
                      const QList<ScriptSubstitution>& substitutions, bool together,
                      const SchemaProgress& progress) {
    const QDir folder(sqlFolder);
    // Opened before the first script, so that a refusal anywhere commits none of the tables. That
    // is why createDatabaseFromScripts() can run the scripts again after this function without
    // making the catalog anew.
    Transaction transaction(db);
    if (const QString alone = db.dialect().indexesBuiltAlone(); !alone.isEmpty())
        db.exec(alone);
    ScriptRunner runner(db);
    runner.setGathering(together);
    if (which == SchemaDatabase::Language) {
        // The scripts run on the language database's own connection: a SQLite file cannot
        // reach another one by name as the server's databases could.
        const QStringList tables = languageTables();
        const QString script = folder.filePath(QStringLiteral("languagedbtable.txt"));
        for (qsizetype i = 0; i < tables.size(); ++i) {
            // The total is one more than the tables, for the step of Help.txt. With 5 tables the
            // steps would be 0 to 4 for the tables and 5 for Help.txt, out of 6. Messages.txt has
            // no report of its own and runs under that last step.
            if (progress)
                progress(int(i), int(tables.size()) + 1, tables[i]);
            // One script serves all the tables: the word atable in it, in any case, is replaced by
            // the table's name at each run. The caller's substitutions are not passed in this
            // branch.
            runner.run(script, {{QStringLiteral("atable"), tables[i], Qt::CaseInsensitive}});
        }
        if (progress)
            progress(int(tables.size()), int(tables.size()) + 1, QStringLiteral("Help.txt"));
        runner.run(folder.filePath(QStringLiteral("Help.txt")));
        runner.run(folder.filePath(QStringLiteral("Messages.txt")));
    } else {
        const QStringList scripts = schemaScripts(which);
        for (qsizetype i = 0; i < scripts.size(); ++i) {
            if (progress)
                progress(int(i), int(scripts.size()), scripts[i]);
            runner.run(folder.filePath(scripts[i]), substitutions);
        }
    }
    // Sends what the runner has gathered. It has to come before the stamp and the commit, or the
    // transaction would end without the tables when the scripts run together.
    runner.flush();
    // Made by this program: at its schema version, with no step to run.
    stampSchemaVersion(db, which, sqlFolder);
    transaction.commit();
}

} // namespace

// Works out the connection string of the new database and the catalog name to put into its
// scripts, runs the database script, and then makes the tables. company counts for the two company
// kinds and is ignored for the others. Failure is reported by exception; there is no result to
// check.
void createDatabaseFromScripts(Connection& system, const QString& sqlFolder, SchemaDatabase which,
                               int company, const SchemaProgress& progress) {
    const QString systemString = system.connectionString();
    // Stays as it is for SchemaDatabase::System, whose scripts also run without substitutions. The
    // two other branches replace it.
    QString target = systemString;
    QList<ScriptSubstitution> substitutions;
    if (which == SchemaDatabase::Language) {
        target = languageConnectionString(systemString);
        substitutions << catalogSubstitution(QStringLiteral("Languages"));
    } else if (which != SchemaDatabase::System) {
        // Checked before a connection to the target is opened, so that zero or a negative number
        // makes nothing.
        if (company <= 0)
            throw Error(msg("schemascripts.invalidCompanyNumber").arg(company));
        target = companyConnectionString(systemString, company);
        // Company 3 gives the catalog name vorn3.
        substitutions << catalogSubstitution(QStringLiteral("vorn") + QString::number(company));
    }
    const QDir folder(sqlFolder);
    const QString databaseScript = folder.filePath(QStringLiteral("Torvanik.Database.txt"));

    // The database script runs on this connection, outside the transactions that make the tables,
    // with its batches divided by ScriptSeparator::Blank. The connection stays open because the
    // second run below uses it again.
    Connection creator(target);
    ScriptRunner(creator).run(databaseScript, substitutions, ScriptSeparator::Blank);

    Connection db(target);
    // The batches of all the scripts go together (one round trip to a server, where a batch a
    // round trip made the database's making wait for 450 answers); on a server a company's
    // tables are made by several sessions at once. A refusal names no batch, so the scripts
    // then run again, in a new transaction, one batch at a time, and the batch refused is
    // named as it was; the tables other sessions committed go with the catalog, made again
    // empty first.
    const bool apart = (which == SchemaDatabase::Company || which == SchemaDatabase::AddedCompany) &&
                       db.dialect().tableSessions() > 1;
    // Only orvel::Error leads to the second run. Another exception, such as the std::system_error
    // of a thread that could not be started, goes straight to the caller.
    try {
        if (apart)
            runCompanyScriptsApart(db, target, sqlFolder, which, substitutions, progress);
        else
            runSchemaScripts(db, sqlFolder, which, substitutions, true, progress);
    } catch (const Error&) {
        // Needed after the way with several sessions alone, where some of them may have committed.
        // In the other way the single transaction was not committed, so the catalog is still as
        // the database script left it.
        if (apart) {
            Connection::dropCatalog(target);
            ScriptRunner(creator).run(databaseScript, substitutions, ScriptSeparator::Blank);
        }
        // Runs in one session, for a company as well, so that the batches go in list order. When
        // it succeeds, the first error is dropped and the database is complete; when it fails, its
        // error is the one the caller gets. The empty callback keeps the progress from starting
        // over.
        runSchemaScripts(db, sqlFolder, which, substitutions, false, {});
    }
}

// Runs work between the dialect's purge-on and purge-off statements. The second one is sent
// whether work returns or throws, so that later statements on the same connection do not run under
// the purge setting.
void withJournalPurge(Connection& connection, const std::function<void()>& work) {
    // Refused before anything is sent. The transaction belongs to the caller: this function
    // neither commits it nor rolls it back, not even when work throws.
    if (!connection.inTransaction())
        throw Error(msg("schemascripts.purgeJournalLinesMustRun"));
    const SqlDialect& dialect = connection.dialect();
    connection.exec(dialect.journalPurgeOn());
    try {
        work();
    } catch (...) {
        // The purge-off statement may fail as well: after an error PostgreSQL refuses further
        // statements until the transaction is rolled back. That second error is swallowed, so that
        // the throw below passes on the one that came from work, which tells the caller what went
        // wrong.
        try {
            connection.exec(dialect.journalPurgeOff());
        } catch (...) {
        }
        throw;
    }
    // After work has succeeded, a failure of this statement does reach the caller, who then knows
    // that the purge setting may still be on.
    connection.exec(dialect.journalPurgeOff());
}

} // namespace orvel
