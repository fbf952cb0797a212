/*
 * Checks the local job database: how start-up creates, keeps or replaces its tables, and how
 * recommended jobs are stored, listed, counted and deleted. Most tests call startDatabase() and
 * then work through JobRecommended, which shares the connection of DBUtils, or read the file
 * through a second connection from documentsDatabase(). Two flags in the user defaults record
 * which tables start-up has made. They steer the next start, so the tests check them together with
 * the tables.
 */
#include "platform/foundation/UserDefaults.h"
#include "store/DBResultSet.h"
#include "store/JobRecommended.h"
#include "tests/store/StoreFixture.h"

#include <functional>
#include <map>
#include <set>

using namespace store_testing;

namespace {

// Adds short ways to read a flag, replace the packaged script, and save and list rows. saveRow()
// and listedJobIds() use the shared connection, so the database must be started first.
class LocalDatabase : public StoreTest {
protected:
    static bool flag(const char* key) { return fnd::UserDefaults::standard().boolForKey(key); }

    // Start-up reads the script from the package, so this has to come before the startDatabase()
    // that should run it.
    static void writePackageScript(const std::string& script)
    {
        ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(
            testing_support::packageDir() / "functions.sql", script));
    }

    // Saves a row of `userId` and `jobId` stored on `insertDate`.
    static void saveRow(const std::string& userId, const std::string& jobId, std::optional<std::string> readState,
                        const std::string& insertDate = "2024-03-10")
    {
        auto record = JobRecommended::create();
        record->setUserId(userId);
        record->setJobId(jobId);
        // Without a value the read state is left unset, which is not the same as storing "0".
        if (readState)
            record->setReadState(*readState);
        record->setInsertDate(insertDate);
        ASSERT_TRUE(record->save());
    }

    static std::vector<std::string> listedJobIds(const std::string& userId)
    {
        std::vector<std::string> ids;
        // Keeps the order in which the jobs are listed, as several tests compare it. A job id that
        // is not text becomes <nil>, so it shows up in the comparison and does not break the
        // conversion.
        for (const auto& record : JobRecommended::getJobRecommended(userId))
            ids.push_back(record->jobId().is_string() ? record->jobId().get<std::string>() : "<nil>");
        return ids;
    }
};

TEST_F(LocalDatabase, FirstStartCreatesBothTablesAndFillsTheJobFunctionTree)
{
    auto script = fnd::FileManager::defaultManager().textContents(JOBCLIENT_FUNCTIONS_SCRIPT);
    ASSERT_TRUE(script);
    ASSERT_EQ(script->back(), '\n'); // so the last piece of the script is an empty line

    startDatabase();

    // Both flags are set because start-up made both tables itself; a table that came with the
    // package leaves its flag unset.
    EXPECT_TRUE(flag(DBUtils::kRecommendedTableFlag));
    EXPECT_TRUE(flag(DBUtils::kFunctionsTableFlag));
    auto db = documentsDatabase();
    EXPECT_TRUE(tableExists(*db, "tb_jobRecommended"));
    EXPECT_TRUE(tableExists(*db, "networkflow")); // from the package

    // Every line but the empty last one is one row; every row hangs under a row one level up.
    auto lines = std::count(script->begin(), script->end(), '\n');
    std::map<std::string, std::string> levelOf;
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    auto result = db->executeQuery("SELECT * FROM functions");
    ASSERT_TRUE(result);
    while (result->next()) {
        auto id = result->stringForColumn("id").value_or("");
        auto level = result->stringForColumn("LEVEL").value_or("");
        EXPECT_FALSE(result->stringForColumn("name").value_or("").empty());
        levelOf[id] = level;
        rows.emplace_back(id, result->stringForColumn("parentId").value_or(""), level);
    }
    EXPECT_EQ(static_cast<long>(rows.size()), lines);
    // A repeated id would overwrite its entry in the map and leave the map smaller than the list
    // of rows.
    EXPECT_EQ(levelOf.size(), rows.size()); // ids are unique
    std::map<std::string, int> perLevel;
    // Runs after all rows are read, since a row may come before its parent in the result.
    for (const auto& [id, parent, level] : rows) {
        ++perLevel[level];
        if (level == "1")
            continue;
        // Must stop here on a missing parent: levelOf[parent] would otherwise insert an empty
        // level, and std::stoi throws on empty text.
        ASSERT_TRUE(levelOf.count(parent)) << id;
        EXPECT_EQ(std::stoi(levelOf[parent]) + 1, std::stoi(level)) << id;
    }
    // Loose bounds on the shape of the tree, so that the script may change a little without
    // breaking the test.
    EXPECT_GE(perLevel["1"], 10);
    EXPECT_GT(perLevel["2"], perLevel["1"]);
    EXPECT_GT(perLevel["3"], perLevel["2"]);
}

// Start-up makes the tables on a worker: the shared connection is handed out only once they
// exist, and a close waits for them rather than cutting the script short.
TEST_F(LocalDatabase, TablesMadeInTheBackgroundAreThereForTheFirstStatement)
{
    // Takes the start-up steps one by one, as the test needs to call dbo() and closeDB() straight
    // after the background work has been started.
    auto& utils = DBUtils::sharedDBUtils();
    utils.closeDB();
    utils.setupDB("job.db");
    utils.openDB();
    utils.createTablesInBackground();

    // Nothing waits between the two calls, so a connection handed out too early would make the
    // checks below fail.
    auto shared = utils.dbo();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(tableExists(*shared, "tb_jobRecommended"));
    EXPECT_NE(scalar(*shared, "SELECT count(*) FROM functions"), "0");
    EXPECT_TRUE(flag(DBUtils::kRecommendedTableFlag));
    EXPECT_TRUE(flag(DBUtils::kFunctionsTableFlag));

    // Table and flag both go, so the worker has to run the whole script again while closeDB() is
    // already being called.
    fnd::UserDefaults::standard().removeObjectForKey(DBUtils::kFunctionsTableFlag);
    ASSERT_TRUE(shared->executeUpdate("DROP TABLE functions"));
    utils.createTablesInBackground();
    utils.closeDB();
    // The shared connection is closed by now, so the result is read through a new one. A script
    // cut short would leave no rows or no flag.
    auto db = documentsDatabase();
    EXPECT_NE(scalar(*db, "SELECT count(*) FROM functions"), "0");
    EXPECT_TRUE(flag(DBUtils::kFunctionsTableFlag));
}

// The deleted rows serve as a mark: had the script run again, the level 3 rows would be back.
// Missing rows are also no damage, so the file is not put aside.
TEST_F(LocalDatabase, ASecondStartCreatesNothingAndRunsNoScript)
{
    startDatabase();
    auto db = documentsDatabase();
    ASSERT_TRUE(db->executeUpdate("DELETE FROM functions WHERE level = '3'"));

    startDatabase();

    EXPECT_TRUE(tableExists(*db, "tb_jobRecommended"));
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM functions WHERE level = '3'"), "0");
    EXPECT_FALSE(std::filesystem::exists(fnd::Sandbox::documents() / "job.db.damaged"));
}

// Start-up replaces the whole file when it cannot be read, or when a table it expects is missing
// or has the wrong columns. Rows in the old file are not carried over, even if only another table
// was wrong.
TEST_F(LocalDatabase, ADamagedDatabaseIsKeptAsideAndTheNextStartMakesItsTablesAgain)
{
    const auto file = fnd::Sandbox::documents() / "job.db";
    const auto aside = fnd::Sandbox::documents() / "job.db.damaged";
    auto& files = fnd::FileManager::defaultManager();
    // Works through a connection of its own and closes it, so that the next start finds the
    // finished file.
    auto replaceTable = [](const std::string& name, const std::string& create) {
        auto db = documentsDatabase();
        ASSERT_TRUE(db->executeUpdate("DROP TABLE " + name));
        ASSERT_TRUE(db->executeUpdate(create));
        db->close();
    };
    // The damage is kept as a function, because it has to happen later, between the closing of a
    // started database and the next start.
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        { "cut short", [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3); } },
        { "cut to nothing", [&] { std::filesystem::resize_file(file, 0); } },
        { "zeroed", [&] {
             auto size = std::filesystem::file_size(file);
             ASSERT_TRUE(files.writeAtomically(file, fnd::Bytes(size, 0)));
         } },
        { "random bytes", [&] {
             fnd::Bytes noise(8192);
             // A simple xorshift generator with a fixed start value gives the same noise in every
             // run, so a failure can be repeated. The start value must not be zero, since the
             // state would then stay zero.
             std::uint32_t state = 2463534242u;
             for (auto& byte : noise) {
                 state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                 byte = static_cast<std::uint8_t>(state);
             }
             ASSERT_TRUE(files.writeAtomically(file, noise));
         } },
        { "a dropped table", [&] { DBUtils::sharedDBUtils().dropTable(); } },
        // The right names, other columns: every statement on the table would fail or read nothing.
        { "recommended jobs of other columns", [&] {
             replaceTable("tb_jobRecommended", "create table tb_jobRecommended(userId text, jobId text, note text)");
         } },
        { "job functions of other columns", [&] { replaceTable("functions", "create table functions(id text, title text)"); } },
        { "traffic of other columns", [&] { replaceTable("networkflow", "create table networkflow(recordTime text, bytes text)"); } },
        { "deleted", [&] { ASSERT_TRUE(files.removeItem(file)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startDatabase();
        saveRow("7", "70", "0");
        // Closed before the damage, so no open connection writes to the file while it is being
        // changed.
        DBUtils::sharedDBUtils().closeDB();
        // A file put aside in the row before must not be taken for the one of this row.
        files.removeItem(aside);
        // Set to false so that a true value below can only come from the start after the damage.
        fnd::UserDefaults::standard().setBool("userInfoIsUpdate", false);
        c.damage();
        // Read before the restart, which moves the file away. It is empty for the deleted file,
        // and the comparison with the file put aside is then skipped.
        auto damaged = files.contents(file);

        startDatabase();

        EXPECT_TRUE(flag(DBUtils::kRecommendedTableFlag));
        EXPECT_TRUE(flag(DBUtils::kFunctionsTableFlag));
        EXPECT_TRUE(flag("userInfoIsUpdate")) << "the next appearance asks for the recommendations again";
        auto db = documentsDatabase();
        EXPECT_TRUE(tableExists(*db, "tb_jobRecommended"));
        EXPECT_TRUE(tableExists(*db, "networkflow")) << "copied again from the package";
        EXPECT_NE(scalar(*db, "SELECT count(*) FROM functions"), "0");
        if (damaged) {
            EXPECT_EQ(files.contents(aside), damaged) << "the damaged file lies beside the new one";
        }
        // Shows that the new table can be written and read. Only 71 is listed, as 70 went away
        // with the old file.
        saveRow("7", "71", "0");
        EXPECT_EQ(listedJobIds("7"), std::vector<std::string>{ "71" });
        db->close();
        DBUtils::sharedDBUtils().closeDB();
    }
}

// The recommended table has the same other columns that count as damage once the flag is set. Here
// start-up never made the table and no flag is set, so the table and its row are kept.
TEST_F(LocalDatabase, APackagedDatabaseWithTheTablesKeepsThemAndLeavesTheFlagsUnset)
{
    auto packaged = DBConnection::databaseWithPath(testing_support::packageDir() / "job.db");
    ASSERT_TRUE(packaged->open());
    ASSERT_TRUE(packaged->executeUpdate("create table tb_jobRecommended(userId text, jobId text, note text)"));
    ASSERT_TRUE(packaged->executeUpdate("insert into tb_jobRecommended values ('7', '70', 'kept')"));
    ASSERT_TRUE(packaged->executeUpdate("create table functions(id text, parentId text, name text, level text)"));
    ASSERT_TRUE(packaged->executeUpdate("insert into functions values ('1', '0', '自有', '1')"));
    // Closed so that the packaged file is complete before start-up copies it.
    packaged->close();

    startDatabase();

    EXPECT_FALSE(flag(DBUtils::kRecommendedTableFlag));
    EXPECT_FALSE(flag(DBUtils::kFunctionsTableFlag));
    auto db = documentsDatabase();
    EXPECT_EQ(scalar(*db, "SELECT note FROM tb_jobRecommended WHERE userId = '7'"), "kept");
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM functions"), "1");
}

// The script counts as one step: its third statement fails, and the two rows already inserted
// disappear together with the table. The recommended table is made separately and keeps its flag.
TEST_F(LocalDatabase, AScriptFailingHalfWayLeavesNoFlagNoTableAndTheNextStartFillsIt)
{
    writePackageScript("INSERT INTO functions VALUES ('1', '0', 'a', '1');\n"
                       "INSERT INTO functions VALUES ('101', '1', 'b', '2');\n"
                       "INSERT INTO nowhere VALUES ('x');\n"
                       "INSERT INTO functions VALUES ('10101', '101', 'c', '3');\n");
    startDatabase();
    EXPECT_FALSE(flag(DBUtils::kFunctionsTableFlag));
    EXPECT_TRUE(flag(DBUtils::kRecommendedTableFlag));
    auto db = documentsDatabase();
    EXPECT_FALSE(tableExists(*db, "functions"));

    // The flag is still unset, so the next start tries again. This script also mixes line endings,
    // has an empty line and lacks a final line break, and it still gives exactly three rows.
    writePackageScript("INSERT INTO functions VALUES ('1', '0', 'a', '1');\r\n"
                       "INSERT INTO functions VALUES ('101', '1', 'b', '2');\n"
                       "\n"
                       "INSERT INTO functions VALUES ('10101', '101', 'c', '3');");
    startDatabase();
    EXPECT_TRUE(flag(DBUtils::kFunctionsTableFlag));
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM functions"), "3");
}

// Start-up makes two of the tables itself, but networkflow exists only in the packaged file and is
// therefore missing here.
TEST_F(LocalDatabase, WithoutAPackagedFileTheTablesAreMadeInAnEmptyDatabase)
{
    ASSERT_TRUE(fnd::FileManager::defaultManager().removeItem(testing_support::packageDir() / "job.db"));
    startDatabase();
    auto db = documentsDatabase();
    EXPECT_TRUE(tableExists(*db, "tb_jobRecommended"));
    EXPECT_TRUE(tableExists(*db, "functions"));
    EXPECT_FALSE(tableExists(*db, "networkflow"));
}

// The date goes back by calendar days, whatever the time of day. Four days before 2 March 2024 is
// 27 February, because that year has a 29 February; four days before 1 March 2023 is 25 February.
TEST_F(LocalDatabase, TheCutOffIsFourCalendarDaysBack)
{
    struct Case {
        fnd::Date now;
        const char* today;
        const char* cutOff;
    };
    const Case cases[] = {
        { localTime(2024, 3, 10, 12), "2024-03-10", "2024-03-06" },
        { localTime(2024, 3, 2, 0, 30), "2024-03-02", "2024-02-27" },
        { localTime(2024, 1, 3, 23, 59, 59), "2024-01-03", "2023-12-30" },
        { localTime(2023, 3, 1, 8), "2023-03-01", "2023-02-25" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobRecommended::todayText(c.now), c.today);
        EXPECT_EQ(JobRecommended::expiryCutOff(c.now), c.cutOff) << c.today;
    }
}

// For 10 March the cut-off is 6 March. A row of that day stays and a row of 5 March goes. The rows
// of all users are cleared, not just those of user 1, and this happens even though the batch holds
// no jobs.
TEST_F(LocalDatabase, StoringABatchDeletesTheRowsStoredBeforeTheCutOff)
{
    startDatabase();
    saveRow("1", "stays", "0", "2024-03-06");
    saveRow("1", "goes", "0", "2024-03-05");
    saveRow("2", "goes too", "0", "2023-12-31");

    EXPECT_EQ(JobRecommended::saveRecommendedJobs("1", { { "total", 0 } }, localTime(2024, 3, 10, 9)), 0);

    EXPECT_EQ(listedJobIds("1"), std::vector<std::string> { "stays" });
    EXPECT_TRUE(listedJobIds("2").empty());
}

// Rows saved one at a time are listed last first, but a batch has to keep the order of the reply,
// with A at the top, and still come before the older rows.
TEST_F(LocalDatabase, ABatchIsListedInTheReplysOrderBeforeOlderRows)
{
    startDatabase();
    saveRow("1", "older", "0", "2024-03-09");
    // The total may be text, as here, or a number. The third job carries its own userId and
    // insertDate, which must lose against the user passed in and the day of storing.
    fnd::Value data = {
        { "total", "3" },
        { "jobList",
          { { { "jobId", "A" }, { "jobName", "Java开发" }, { "jobType", 2 }, { "readState", "0" }, { "minSalary", 3000 } },
            { { "jobId", "B" }, { "readState", nullptr } },
            { { "jobId", "C" }, { "userId", "not taken" }, { "insertDate", "not taken" } } } },
    };

    EXPECT_EQ(JobRecommended::saveRecommendedJobs("1", data, localTime(2024, 3, 10, 9)), 3);

    EXPECT_EQ(listedJobIds("1"), (std::vector<std::string> { "A", "B", "C", "older" }));
    auto first = JobRecommended::getJobRecommended("1").front();
    EXPECT_EQ(first->userId(), "1");
    EXPECT_EQ(first->insertDate(), "2024-03-10");
    EXPECT_EQ(first->jobName(), "Java开发");
    // Numbers in the reply are read back as text, so 2 becomes "2".
    EXPECT_EQ(first->jobType(), "2");
    EXPECT_EQ(first->minSalary(), "3000");
    EXPECT_EQ(first->valueForKey("entName"), nullptr); // nil, read back from NULL
    auto third = JobRecommended::getJobRecommended("1")[2];
    EXPECT_EQ(third->userId(), "1");
    EXPECT_EQ(third->insertDate(), "2024-03-10");
}

// A job counts as stored per user, so user 2 having B does not stop user 1 from getting it. A is
// skipped and the second B is a repeat within the batch, which leaves one stored row as the
// result.
TEST_F(LocalDatabase, AJobAlreadyStoredForTheUserIsNotStoredAgainAndKeepsItsReadState)
{
    startDatabase();
    saveRow("1", "A", "1", "2024-03-09");
    saveRow("2", "B", "0", "2024-03-09");
    fnd::Value data = {
        { "total", "3" },
        { "jobList", { { { "jobId", "A" }, { "readState", "0" } }, { { "jobId", "B" } }, { { "jobId", "B" } } } },
    };

    // A is the user's already; B is another user's, and twice in the batch.
    EXPECT_EQ(JobRecommended::saveRecommendedJobs("1", data, localTime(2024, 3, 10, 9)), 1);

    EXPECT_EQ(listedJobIds("1"), (std::vector<std::string> { "B", "A" }));
    // The reply says "0" for A, but the person has already read it, so the stored "1" has to win.
    EXPECT_EQ(JobRecommended::getJobRecommended("1").back()->readState(), "1");
    EXPECT_EQ(listedJobIds("2"), std::vector<std::string> { "B" });
}

// All three rows have the same insert date, so the order cannot come from the date and must follow
// the order of saving.
TEST_F(LocalDatabase, RowsSavedOneAfterAnotherAreListedLastFirst)
{
    startDatabase();
    for (const char* id : { "first", "second", "third" })
        saveRow("1", id, "0");
    EXPECT_EQ(listedJobIds("1"), (std::vector<std::string> { "third", "second", "first" }));
    EXPECT_TRUE(listedJobIds("unknown").empty());
}

// Of user 1's four rows only a and b count: c is read and d has no state at all. Row e is unread
// but belongs to another user.
TEST_F(LocalDatabase, OnlyRowsReadingZeroCountAsUnread)
{
    startDatabase();
    saveRow("1", "a", "0");
    saveRow("1", "b", "0");
    saveRow("1", "c", "1");
    saveRow("1", "d", std::nullopt);
    saveRow("2", "e", "0");
    EXPECT_EQ(JobRecommended::getReadStateNum("1"), 2);

    // The list runs from the last saved to the first, so the row saved first is at the back.
    auto record = JobRecommended::getJobRecommended("1").back(); // "a"
    ASSERT_EQ(record->jobId(), "a");
    record->setReadState("1");
    EXPECT_TRUE(record->updateReadState());
    EXPECT_EQ(JobRecommended::getReadStateNum("1"), 1);
    EXPECT_EQ(JobRecommended::getReadStateNum("nobody"), 0);
}

// save() does not look for an existing row, unlike the storing of a batch. singleDelete() goes by
// user and job, so a new record with just these two values removes both rows and leaves the other
// job alone.
TEST_F(LocalDatabase, TheSameJobSavedTwiceIsTwoRowsAndOneDeleteRemovesBoth)
{
    startDatabase();
    saveRow("1", "twice", "0");
    saveRow("1", "twice", "0");
    saveRow("1", "other", "0");
    ASSERT_EQ(listedJobIds("1").size(), 3u);

    auto record = JobRecommended::create();
    record->setUserId("1");
    record->setJobId("twice");
    EXPECT_TRUE(record->singleDelete());
    EXPECT_EQ(listedJobIds("1"), std::vector<std::string> { "other" });
}

// The text would end the statement and drop the table if it were pasted into the SQL. Bound as a
// value, it is stored and found again like any other id.
TEST_F(LocalDatabase, ValuesAreBoundNotPasted)
{
    startDatabase();
    const std::string hostile = "x'); DROP TABLE tb_jobRecommended; --";
    saveRow(hostile, hostile, "0");
    EXPECT_EQ(listedJobIds(hostile), std::vector<std::string> { hostile });
    // Pasted in, this text would make the condition true for all rows. As a plain value it sorts
    // before any date, since a quote comes before the digit 2, so the statement succeeds and
    // deletes nothing.
    EXPECT_TRUE(JobRecommended::deleteExpiredData("' OR 1=1 --"));
    EXPECT_EQ(listedJobIds(hostile).size(), 1u);
}

// With the connection closed, the calls report false, zero or an empty list and do not crash, so
// callers can use the result without asking first whether the database is open.
TEST_F(LocalDatabase, WithoutAnOpenConnectionEveryOperationFailsQuietly)
{
    DBUtils::sharedDBUtils().closeDB();
    auto record = JobRecommended::create();
    record->setUserId("1");
    EXPECT_FALSE(record->save());
    EXPECT_FALSE(JobRecommended::deleteExpiredData("2024-03-06"));
    EXPECT_EQ(JobRecommended::getReadStateNum("1"), 0);
    EXPECT_TRUE(JobRecommended::getJobRecommended("1").empty());
}

} // namespace
