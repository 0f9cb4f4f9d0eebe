/*
 * Exercises a store of JSON records from its public calls down to the bytes on disk: reads and
 * writes, records set aside, folder claims, and write failures with their retries. A test commits
 * through the store, then either drains the writer thread with WaitIdle or destroys the store, and
 * only then compares files. Reads through the same store can be answered from memory, so checks of
 * the disk go through FileText or a second store. Where delays or faults must come on demand, a
 * RecordFolder wrapper is handed to the store in place of the real folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/save/PosixRecordFolder.h"
#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SaveStoreTest : public ::testing::Test {
protected:
    // Declared before `dir`, which is initialised from it: members are built in declaration order,
    // so swapping the two would read an unbuilt object.
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    // Takes the record's root name and adds ".json" itself. A file that is absent or cannot be
    // opened gives an empty string rather than a failure, which lets tests poll it while the
    // writer has yet to produce the file.
    std::string FileText(const std::string& root) {
        std::ifstream in(dir / (root + ".json"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Takes the full file name, extension included, unlike FileText. The stream is a temporary, so
    // it is flushed and closed by the end of the statement and a store built on the next line sees
    // the whole text.
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

// With `frame % 5` as argument it yields five names, Bumper_0 to Bumper_4.
std::string SaveNames(int bumper) { return "Bumper_" + std::to_string(bumper); }

TEST_F(SaveStoreTest, ValuesRoundTripInCompactOrderedJson) {
    {
        // Nothing here flushes or waits: the files are compared right after the block, so the
        // store's destruction has to finish the pending writes.
        SaveStore store(dir);
        store.OpenWrite("Manager").Write("CurrentMoney", 15).Write("Ratio", 0.729f).Write("Done", true).Write(
            "Pos", Vec3{1, -2.5f, 0}).Commit();
        store.OpenWrite("Manager").Write("CurrentMoney", 16).Commit();  // starts from the keys there
        // The order of keys after the three commits: first CurrentMoney, Ratio, Done, Pos; then
        // CurrentMoney goes last; then Ratio goes behind it, which leaves Done, Pos, CurrentMoney,
        // Ratio.
        store.OpenWrite("Manager").Write("Ratio", 0.5f).Commit();
    }
    // A rewritten key moves to the end; the float is the shortest text that reads back the same.
    EXPECT_EQ(FileText("Manager"),
              R"({"Done":true,"Pos":{"x":1.0,"y":-2.5,"z":0.0},"CurrentMoney":16,"Ratio":0.5})");
    // A new store holds nothing in memory from the first one, so these values come from the file.
    SaveStore again(dir);
    auto r = again.OpenRead("Manager");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ReadInt("CurrentMoney"), 16);
    EXPECT_TRUE(r->ReadBool("Done"));
    EXPECT_EQ(r->ReadVec3("Pos").y, -2.5f);
}

TEST_F(SaveStoreTest, FloatsUseTheShortestExactText) {
    {
        SaveStore store(dir);
        // The float nearest to 1/3 is about 0.333333343. Seven digits, 0.3333333, would read back
        // as a neighbouring float, so eight are needed; 0.729f gets by with three.
        store.OpenWrite("F").Write("A", 0.729f).Write("B", 1.0f / 3.0f).Commit();
    }
    EXPECT_EQ(FileText("F"), R"({"A":0.729,"B":0.33333334})");
    SaveStore again(dir);
    // Compared bit for bit on purpose: a tolerance would hide a digit dropped from the text.
    EXPECT_EQ(again.OpenRead("F")->ReadFloat("B"), 1.0f / 3.0f);
}

TEST_F(SaveStoreTest, MissingOrMistypedKeyLogsAndGivesZero) {
    SaveStore store(dir);
    store.OpenWrite("Level").Write("Interval", 0.5f).Commit();
    // Captured from here on, after the commit, so the count below covers the reads alone.
    LogCapture log;
    auto r = store.OpenRead("Level");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ReadInt("Nope"), 0);
    // The key exists but holds a number. It is not converted: 0.5 would be true if it were.
    EXPECT_EQ(r->ReadBool("Interval"), false);
    int i = 5;
    EXPECT_FALSE(r->TryRead("Nope", i));
    // One error for each of the two plain reads. TryRead tells its caller through the result and
    // adds no line.
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 2);
    EXPECT_FALSE(store.OpenRead("Missing"));
}

// Integers are read wide and checked, never wrapped into 32 bits; numbers must be finite.
TEST_F(SaveStoreTest, CheckedReadsTellMissingMistypedAndOutOfRange) {
    using S = SaveReader::Status;
    // The integers sit just past the edges of their types: 2147483647 is the largest 32-bit value,
    // "over" is one more, "under" is one below the smallest, and "huge" is 2^64 - 1, which fits
    // only an unsigned 64-bit integer.
    WriteFile("R.json", R"({"max":2147483647,"over":2147483648,"under":-2147483649,"huge":18446744073709551615,)"
                        R"("real":12345.0,"text":"2","neg":-4,"f":0.5,"big":1e39})");
    SaveStore store(dir);
    auto r = store.OpenRead("R");
    ASSERT_TRUE(r);
    struct Case {
        const char* key;
        std::int64_t min, max;
        S status;
    };
    // The range passed in cannot widen the destination: "over" lies within 0 to INT64_MAX but the
    // output is an int, so it is out of range. "real" is a whole number yet written with a decimal
    // point, hence the wrong type. "neg" appears twice to show that the range alone changes the
    // outcome.
    const Case cases[] = {
        {"max", 0, INT32_MAX, S::Ok},          {"over", 0, INT64_MAX, S::OutOfRange},
        {"under", INT64_MIN, 0, S::OutOfRange}, {"huge", 0, INT64_MAX, S::OutOfRange},
        {"real", 0, INT32_MAX, S::WrongType},  {"text", 0, INT32_MAX, S::WrongType},
        {"neg", 0, INT32_MAX, S::OutOfRange},  {"neg", -10, 0, S::Ok},
        {"none", 0, 1, S::Missing},
    };
    for (const Case& c : cases) {
        // A marker value: a checked read that fails must leave the caller's variable as it was, so
        // a default set beforehand survives.
        int out = 77;
        EXPECT_EQ(r->TryReadInRange(c.key, out, c.min, c.max), c.status) << c.key;
        if (c.status != S::Ok) {
            EXPECT_EQ(out, 77) << c.key;
        }
    }
    // TryRead differs from the checked read here: on failure it overwrites the output with zero.
    // The starting value 1 makes that visible.
    int plain = 1;
    EXPECT_FALSE(r->TryRead("over", plain));
    EXPECT_EQ(plain, 0);
    float f = 0;
    EXPECT_EQ(r->TryReadInRange("f", f, 0.1, 1.0), S::Ok);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(r->TryReadInRange("f", f, 1.0, 2.0), S::OutOfRange);
    // 1e39 is a valid double but above the largest float, about 3.4e38, so it would become
    // infinity if narrowed.
    EXPECT_FALSE(r->TryRead("big", f));
    // Raw gives the JSON text of the value, so a string keeps its quotes and cannot be mistaken
    // for the number 2.
    EXPECT_EQ(r->Raw("text"), "\"2\"");
    // Wide integers (a wall-clock time) keep all 64 bits and still refuse what does not fit.
    std::int64_t wide = 0;
    // The same key was refused above for an int output; with a 64-bit output the value fits.
    EXPECT_EQ(r->TryReadInRange("over", wide, 0, INT64_MAX), S::Ok);
    EXPECT_EQ(wide, 2147483648LL);
    EXPECT_EQ(r->TryReadInRange("huge", wide, 0, INT64_MAX), S::OutOfRange);
}

TEST_F(SaveStoreTest, DamagedRecordIsSetAsideNeverOverwritten) {
    // Cut off in the middle of the object, so it cannot be parsed.
    WriteFile("Manager.json", "{\"CurrentMoney\": 1");
    // The first name for a set-aside file is already taken, which forces the numbered one: the new
    // damage must land in ".damaged-1" and not replace the older file.
    WriteFile("Manager.json.damaged", "older damage");
    LogCapture log;
    {
        SaveStore store(dir);
        EXPECT_FALSE(store.OpenRead("Manager"));
        // The second read gives the same answer without another error, as the count of 1 below
        // requires.
        EXPECT_FALSE(store.OpenRead("Manager"));
        // Starts from no keys, since the damaged text was not taken over; the file ends up with
        // CurrentMoney alone.
        store.OpenWrite("Manager").Write("CurrentMoney", 3).Commit();
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Manager"), 1);
    std::ifstream kept(dir / "Manager.json.damaged-1");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "{\"CurrentMoney\": 1");
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":3})");
}

// A record set aside on purpose moves like a damaged one: as it is on disk, never deleted.
TEST_F(SaveStoreTest, SetAsideMovesTheRecordOnDiskAndItReadsAsMissing) {
    WriteFile("Level.json", R"({"ShotInterval":2.0})");
    LogCapture log;
    SaveStore store(dir);
    EXPECT_FALSE(store.WasSetAside("Level"));
    store.SetAside("Level", "goes with a damaged record");
    EXPECT_TRUE(store.WasSetAside("Level"));
    // Asked before WaitIdle: the record must read as missing at once, whether or not the writer
    // thread has moved the file yet.
    EXPECT_FALSE(store.OpenRead("Level"));
    // The move happens on the writer thread, so the log and the folder are settled only after
    // this.
    store.WaitIdle();
    EXPECT_TRUE(log.Has(LogLevel::Error, "goes with a damaged record"));
    store.OpenWrite("Level").Write("ShotInterval", 1.0f).Commit();
    // Hands the new record to the writer before the second SetAside, so there is a file with 1.0
    // to move. The name ".damaged" is in use by then and the file becomes ".damaged-1".
    store.FlushFrame();
    store.SetAside("Level", "again");
    // No such record exists: nothing is moved, and it does not count as set aside afterwards.
    store.SetAside("Nothing", "absent");
    store.WaitIdle();
    // Reads by full file name, because FileText would add ".json" behind ".damaged".
    auto text = [&](const char* name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text("Level.json.damaged"), R"({"ShotInterval":2.0})");
    EXPECT_EQ(text("Level.json.damaged-1"), R"({"ShotInterval":1.0})");
    EXPECT_FALSE(fs::exists(dir / "Level.json"));
    EXPECT_FALSE(store.WasSetAside("Nothing"));
}

TEST_F(SaveStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
    SaveStore store(dir);
    LogCapture log;
    for (std::string bad : std::vector<std::string>{"../Manager", "a/b", "a\\b", "..", "x\ny", ""}) {
        EXPECT_FALSE(SaveStore::ValidName(bad)) << bad;
        // A refused name still returns a writer that accepts Write and Commit, so callers need no
        // check of their own; the commit simply leads to no file.
        store.OpenWrite(bad).Write("K", 1).Commit();
        EXPECT_FALSE(store.OpenRead(bad));
    }
    store.WaitIdle();
    // Where "../Manager" would have ended up had the name been joined to the folder as it is.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "Manager.json"));
    EXPECT_TRUE(SaveStore::ValidName("Shooter (1)"));
    // At least one error for each of the six names; a refused read may add more.
    EXPECT_GE(log.Count(LogLevel::Error, ""), 6);
}

TEST_F(SaveStoreTest, CommitsCoalesceWithinAFrameAndDeleteCancelsAPendingWrite) {
    SaveStore store(dir);
    // One hundred commits before the frame ends become a single state, the last one: 99.
    for (int i = 0; i < 100; ++i) store.OpenWrite("Manager").Write("CurrentMoney", i).Commit();
    EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 99);  // readers see it at once
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":99})");
    store.OpenWrite("Bumper_3").Write("Number", 4).Commit();
    // Comes before the flush, so the write is still pending. If Delete removed just the file, the
    // flush would bring the record back.
    store.Delete("Bumper_3");
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_FALSE(fs::exists(dir / "Bumper_3.json"));
    EXPECT_FALSE(store.Exists("Bumper_3"));
    // The store still holds its claim here, so this also shows that neither the claim nor a
    // finished write leaves a file of another kind in the folder.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".json") << e.path();
}

TEST_F(SaveStoreTest, AFailedWriteIsLoggedAndPlayGoesOn) {
    SaveStore store(dir);
    // The folder is gone and a plain file stands in its place: no write can succeed, even as root.
    fs::remove_all(dir);
    std::ofstream(dir) << "not a folder";
    LogCapture log;
    store.OpenWrite("Manager").Write("CurrentMoney", 1).Commit();
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_TRUE(log.Has(LogLevel::Error, "Manager"));
    // The record stays readable from memory although the disk refused it.
    EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 1);
    // Puts a folder back at the path before the store, and after it the fixture's temporary
    // folder, are destroyed.
    fs::remove(dir);
    fs::create_directories(dir);
}

// The real folder, with writes held back or failed on demand: the disk's delays and faults
// that the store must ride out.
class ControlledFolder final : public RecordFolder {
public:
    explicit ControlledFolder(const fs::path& dir) : _real(dir) {}
    std::string Name() const override { return _real.Name(); }
    bool Claim(std::string& error) override { return _real.Claim(error); }
    ReadResult Read(const std::string& file, std::size_t maxBytes) override { return _real.Read(file, maxBytes); }
    // The mutex is held through the real write, though not while waiting to be released. A call to
    // Hold or Fail therefore waits for a write in progress and takes effect from the next one. An
    // injected fault returns before the disk is touched and before `writes` is counted.
    Status Write(const std::string& file, const std::string& text) override {
        std::unique_lock lock(_mutex);
        _released.wait(lock, [this] { return !_held; });
        if (_fault != Fault::None) return {_fault, "injected"};
        ++writes;
        return _real.Write(file, text);
    }
    // Neither removal nor setting aside is held back or failed: Hold and Fail act on Write alone.
    Status Remove(const std::string& file) override { return _real.Remove(file); }
    Status SetAside(const std::string& file, std::string& movedTo) override { return _real.SetAside(file, movedTo); }

    // A held Write waits with no time limit, so a test that calls Hold(true) must release it
    // before it waits for the store or lets it be destroyed.
    void Hold(bool held) {
        {
            std::lock_guard lock(_mutex);
            _held = held;
        }
        _released.notify_all();
    }
    void Fail(Fault fault) {
        std::lock_guard lock(_mutex);
        _fault = fault;
    }
    // Atomic because the test reads it without the mutex while the writer thread may increment it.
    // It counts writes passed on to the real folder, whatever their result.
    std::atomic<int> writes{0};

private:
    PosixRecordFolder _real;
    std::mutex _mutex;
    std::condition_variable _released;
    // Guarded by _mutex, like _fault: the test thread sets them and the store's writer thread
    // reads them.
    bool _held = false;
    Fault _fault = Fault::None;
};

// Waits (a few seconds at most) for what the writer thread does in its own time.
template <class Condition>
bool Eventually(Condition done) {
    // At most 500 pauses of 10 ms, about 5 seconds. The condition is evaluated again for the
    // return value, so it must stay true once it has become true.
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST_F(SaveStoreTest, OneProcessAtATimeClaimsTheFolderAndClearsItsLeftovers) {
    // Two forms of temporary name, plain and with a process id and number. Both must go when the
    // folder is claimed, while notes.txt, which is no temporary of a record, must stay.
    WriteFile("Manager.json.tmp", "{\"CurrentMoney\":");
    WriteFile("Manager.json.tmp-99999-4", "{");
    WriteFile("notes.txt", "kept");
    {
        SaveStore first(dir);
        ASSERT_TRUE(first.Claimed());
        EXPECT_FALSE(fs::exists(dir / "Manager.json.tmp"));
        EXPECT_FALSE(fs::exists(dir / "Manager.json.tmp-99999-4"));
        EXPECT_TRUE(fs::exists(dir / "notes.txt"));
        LogCapture log;
        // Built in the same process as the first store, so the claim has to tell two holders apart
        // even there, not just between processes.
        SaveStore second(dir);
        EXPECT_FALSE(second.Claimed());
        EXPECT_NE(second.ClaimError().find("in use by another"), std::string::npos) << second.ClaimError();
        EXPECT_NE(second.ClaimError().find(dir.string()), std::string::npos);
        // The refused store works on in memory. It is destroyed before `first`, and that must not
        // write 666 either: the file is compared after both are gone.
        second.OpenWrite("Manager").Write("CurrentMoney", 666).Commit();
        second.WaitIdle();
        EXPECT_EQ(second.OpenRead("Manager")->ReadInt("CurrentMoney"), 666);  // in memory only
        first.OpenWrite("Manager").Write("CurrentMoney", 1).Commit();
        first.WaitIdle();
    }
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":1})");
    // The claim ends with the store that held it, so the folder can be claimed again.
    SaveStore after(dir);
    EXPECT_TRUE(after.Claimed());
}

TEST_F(SaveStoreTest, PlantedLinksAreNeitherWrittenThroughNorRead) {
    // Placed beside the temporary folder, not in it, so the test has to delete it itself at the
    // end.
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.json");
    std::ofstream(outside) << "{\"Secret\":1}";
    // Built before the links are planted: claiming the folder clears leftover temporaries and
    // would take links with such names away.
    SaveStore store(dir);
    // Links under the temporary names the writer will try first, and one in place of a record.
    const std::string tmp = "Manager.json.tmp-" + std::to_string(::getpid()) + "-";
    fs::create_symlink(outside, dir / (tmp + "0"));
    fs::create_symlink(outside, dir / (tmp + "1"));
    fs::create_symlink(outside, dir / "Level.json");
    LogCapture log;
    store.OpenWrite("Manager").Write("CurrentMoney", 5).Commit();
    EXPECT_FALSE(store.OpenRead("Level"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "\"Level\" cannot be read"));
    // A record that could not be read is not replaced by a later commit: the link must still be
    // there afterwards.
    store.OpenWrite("Level").Write("ShotInterval", 0.5f).Commit();
    store.WaitIdle();
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":5})");
    // The record must be a file of its own. Had the writer reused a planted name and renamed it
    // into place, this would be a link.
    EXPECT_FALSE(fs::is_symlink(dir / "Manager.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "Level.json"));
    std::ifstream in(outside);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "{\"Secret\":1}");
    fs::remove(outside);
}

TEST_F(SaveStoreTest, EmptyOversizedOrTooDeepRecordsAreSetAsideAndLogged) {
    // The order of the checks shows in the texts. "Deep" has 5000 levels in 10006 bytes and is
    // refused for depth; "Huge" has 50000 levels in 100006 bytes and is refused for size, which is
    // thus tested first. "Nested" has just five levels, four objects and an array. "Large" is flat
    // and 8 bytes over the limit. In "Overflow" the number exceeds a double, so the text does not
    // parse.
    const struct {
        const char* root;
        std::string text;
        const char* why;
    } cases[] = {
        {"Empty", "", "is empty"},
        {"Deep", "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}", "is nested deeper"},
        {"Huge", "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}", "is larger than"},
        {"Nested", R"({"a":{"b":{"c":{"d":[1]}}}})", "is nested deeper"},
        {"Large", "{\"a\":\"" + std::string(SaveStore::kMaxRecordBytes, 'x') + "\"}", "is larger than"},
        {"List", "[1, 2]", "is not a JSON object"},
        {"Overflow", R"({"a": 1e400})", "is not a JSON object"},
    };
    for (const auto& c : cases) WriteFile(std::string(c.root) + ".json", c.text);
    LogCapture log;
    {
        SaveStore store(dir);
        for (const auto& c : cases) {
            EXPECT_FALSE(store.OpenRead(c.root)) << c.root;
            // Read twice: the second attempt must add no second error.
            EXPECT_FALSE(store.OpenRead(c.root)) << c.root;
            EXPECT_EQ(log.Count(LogLevel::Error, std::string("\"") + c.root + "\" " + c.why), 1) << c.root;
            store.OpenWrite(c.root).Write("Fresh", 1).Commit();
        }
    }
    // Checked once the store is gone and its writes are done: the old text is kept byte for byte
    // beside the fresh record.
    for (const auto& c : cases) {
        std::ifstream kept(dir / (std::string(c.root) + ".json.damaged"));
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), c.text) << c.root;
        EXPECT_EQ(FileText(c.root), R"({"Fresh":1})");
    }
}

TEST_F(SaveStoreTest, ARecordThatCannotBeOpenedIsLoggedWithTheReasonAndLeftAlone) {
    // A directory under the record's own file name: it exists but cannot be read as a record.
    fs::create_directories(dir / "Manager.json");
    WriteFile("Level.json", R"({"ShotInterval":2.0})");
    const bool root = ::geteuid() == 0;  // root reads through any permission bits
    if (!root) fs::permissions(dir / "Level.json", fs::perms::none);
    LogCapture log;
    {
        SaveStore store(dir);
        EXPECT_FALSE(store.OpenRead("Manager"));
        EXPECT_TRUE(log.Has(LogLevel::Error, "\"Manager\" cannot be read (the record is not a plain file"));
        // The commit lives in memory only; the directory on disk must not be replaced by it.
        store.OpenWrite("Manager").Write("CurrentMoney", 3).Commit();
        EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 3);
        // Deleting the record must not remove the directory either, as the check after the block
        // shows.
        store.Delete("Manager");
        if (!root) {
            EXPECT_FALSE(store.OpenRead("Level"));
            EXPECT_TRUE(log.Has(LogLevel::Error, "Permission denied"));
            // Replacing a file needs rights on the folder, not on the file, so this write could
            // succeed and lose the unread 2.0. The store has to hold it back.
            store.OpenWrite("Level").Write("ShotInterval", 1.0f).Commit();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "Manager.json"));
    // Gives the read right back so that FileText can open the file.
    fs::permissions(dir / "Level.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileText("Level"), R"({"ShotInterval":2.0})");
    // Failing to open a record says nothing about its content, so it is not treated as damaged and
    // stays under its name.
    EXPECT_FALSE(fs::exists(dir / "Manager.json.damaged"));
}

TEST_F(SaveStoreTest, AFailingFolderLogsOnceAndGetsTheLatestStateWhenItRecovers) {
    SaveStore store(dir);
    // The folder is gone and a plain file stands in its place: no write can succeed, even as root.
    fs::remove_all(dir);
    std::ofstream(dir) << "not a folder";
    LogCapture log;
    for (int frame = 0; frame < 100; ++frame) {
        store.OpenWrite("Manager").Write("CurrentMoney", frame).Commit();
        store.FlushFrame();
        // Gives the writer time to try, and fail, between frames. Without it the commits could
        // merge into very few attempts and the single error would prove little.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Returns although a record still waits for its retry; otherwise it would hang here, since the
    // folder is restored further down.
    store.WaitIdle();
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "the folder is missing (Not a directory)"));
    EXPECT_EQ(store.PendingCount(), 1u);  // kept for a retry
    fs::remove(dir);
    fs::create_directories(dir);
    // No commit follows the recovery, so the write has to come from the store's own retry, and
    // with the last frame's value, 99.
    EXPECT_TRUE(Eventually([&] { return FileText("Manager") == R"({"CurrentMoney":99})"; }));
    // Awaited apart from the file, because the message may come a moment after the text is on
    // disk.
    EXPECT_TRUE(Eventually([&] { return log.Count(LogLevel::Info, "can be written again") == 1; }));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1);
    EXPECT_EQ(store.PendingCount(), 0u);
}

TEST_F(SaveStoreTest, EachKindOfWriteFailureIsLoggedOnceInItsOwnWords) {
    auto owned = std::make_unique<ControlledFolder>(dir);
    // Taken before the pointer is moved. The object itself stays where it is, so the reference
    // holds for as long as the store owns the folder.
    ControlledFolder& files = *owned;
    SaveStore store(dir, std::move(owned));
    LogCapture log;
    // WaitIdle alone does here: it also hands over commits that no FlushFrame has passed on.
    // Waiting after every commit keeps them from merging, so each value brings a write attempt of
    // its own.
    auto frames = [&](int n, int from) {
        for (int i = from; i < from + n; ++i) {
            store.OpenWrite("Manager").Write("CurrentMoney", i).Commit();
            store.WaitIdle();
        }
    };
    files.Fail(RecordFolder::Fault::ReadOnly);
    frames(20, 0);
    files.Fail(RecordFolder::Fault::Full);
    frames(20, 20);
    EXPECT_EQ(log.Count(LogLevel::Error, "the folder is read-only"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "the disk is full"), 1);
    // Forty failed commits in two kinds give two lines in total.
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 2);
    files.Fail(RecordFolder::Fault::None);
    frames(1, 40);
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":40})");
    EXPECT_EQ(log.Count(LogLevel::Info, "can be written again"), 1);
    // A new failure after the recovery is news again.
    files.Fail(RecordFolder::Fault::Full);
    frames(3, 41);
    EXPECT_EQ(log.Count(LogLevel::Error, "the disk is full"), 2);
    // Lifts the fault before the store is destroyed with its last value, 43, still unwritten.
    files.Fail(RecordFolder::Fault::None);
}

// Steady play commits a record nearly every frame; records that failed meanwhile (a nail's
// unlock, written once) must still be retried within about a second of the folder coming back.
// A copy of the folder (the browser's storage) is made only when FileChanges moved: it must move
// after every kind of change that reaches the files, failed attempts too, and never otherwise.
TEST_F(SaveStoreTest, FileChangesMoveAfterEachFileChangeAndOnlyThen) {
    auto owned = std::make_unique<ControlledFolder>(dir);
    ControlledFolder& files = *owned;
    SaveStore store(dir, std::move(owned));
    LogCapture log;
    // Ends a frame and waits for the writer, so the count returned already includes what that
    // frame caused.
    auto frame = [&] {
        store.FlushFrame();
        store.WaitIdle();
        return store.FileChanges();
    };
    std::uint64_t seen = frame();
    EXPECT_EQ(frame(), seen) << "a frame that commits nothing changes no file";
    store.OpenWrite("Manager").Write("CurrentMoney", 1).Commit();
    EXPECT_EQ(store.FileChanges(), seen) << "a commit reaches the file at the end of the frame";
    // The order matters: the removal needs the file left by the write before it, and the failed
    // write comes last because its record stays pending. The set-aside entry creates its file
    // directly, past the store, so that part moves no count.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"write", [&] { store.OpenWrite("Manager").Write("CurrentMoney", 2).Commit(); }},
        {"removal", [&] { store.Delete("Manager"); }},
        {"set-aside", [&] { WriteFile("Bumper_1.json", "{\"CurrentNumber\":3}"); store.SetAside("Bumper_1", "test"); }},
        {"failed write", [&] { files.Fail(RecordFolder::Fault::ReadOnly); store.OpenWrite("Manager").Write("CurrentMoney", 3).Commit(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        std::uint64_t now = frame();
        EXPECT_GT(now, seen) << what;
        seen = now;
        // After the failed write a retry may move the count in its own time, so standing still
        // cannot be asked of it.
        if (std::string(what) != "failed write") {
            EXPECT_EQ(frame(), seen) << "nothing committed after the " << what;
        }
    }
    // The failed record's retry, in the writer's own time, is a change as well.
    files.Fail(RecordFolder::Fault::None);
    EXPECT_TRUE(Eventually([&] { return FileText("Manager") == R"({"CurrentMoney":3})"; }));
    // `seen` still holds the count from just after the failed write, so the retry must have raised
    // it.
    EXPECT_GT(frame(), seen);
}

TEST_F(SaveStoreTest, FailedRecordsAreRetriedEverySecondWhileOthersKeepComing) {
    auto owned = std::make_unique<ControlledFolder>(dir);
    ControlledFolder& files = *owned;
    SaveStore store(dir, std::move(owned));
    LogCapture log;
    files.Fail(RecordFolder::Fault::ReadOnly);
    store.OpenWrite("Nail_0").Write("Nail_0", true).Commit();
    store.OpenWrite("Bumper_7").Write("CurrentNumber", 8).Commit();
    int frame = 0;
    // Commits a record about every 5 ms for the given time and returns early once the nail is on
    // disk and the recovery is logged. A retry timer restarted by every commit would never run out
    // under this load, and the test would fail.
    auto play = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            store.OpenWrite("Manager").Write("CurrentMoney", ++frame).Commit();
            store.FlushFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (FileText("Nail_0") == R"({"Nail_0":true})" && log.Has(LogLevel::Info, "can be written again")) return;
        }
    };
    play(0.5);
    files.Fail(RecordFolder::Fault::None);
    // Three retry periods as the upper limit, to leave room for a slow machine.
    play(3 * SaveStore::kRetrySeconds);
    EXPECT_EQ(FileText("Nail_0"), R"({"Nail_0":true})");
    EXPECT_EQ(FileText("Bumper_7"), R"({"CurrentNumber":8})");
    store.WaitIdle();
    EXPECT_EQ(log.Count(LogLevel::Info, "can be written again"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1);
    EXPECT_TRUE(store.Unwritten().empty());
}

// A removed save folder is made again and claimed at the next write, and it gets every record the
// game knows, not only those written after the removal. If another game claimed a new folder at
// that path first, nothing is written beside its records, and the end of the run names what is lost.
TEST_F(SaveStoreTest, AVanishedFolderIsMadeAgainOrLeftToTheGameThatClaimedIt) {
    LogCapture log;
    std::optional<PosixRecordFolder> other;  // outlives the store: the second game still runs
    {
        SaveStore store(dir);
        store.OpenWrite("Manager").Write("CurrentMoney", 1).Commit();
        store.OpenWrite("Nail_3").Write("Nail_3", true).Commit();
        store.WaitIdle();
        fs::remove_all(dir);
        // Only Manager is written after the removal; Nail_3 has to come back from what the store
        // still holds in memory.
        store.OpenWrite("Manager").Write("CurrentMoney", 2).Commit();
        store.WaitIdle();
        EXPECT_TRUE(log.Has(LogLevel::Warning, "had been removed; it was made again"));
        store.FlushFrame();
        store.WaitIdle();
        EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":2})");
        EXPECT_EQ(FileText("Nail_3"), R"({"Nail_3":true})");
        EXPECT_TRUE(store.Unwritten().empty());
        EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);

        // The folder is removed and made again, and a second game claims it before this one writes.
        fs::remove_all(dir);
        // The path exists again, but it is not the folder the store claimed. Checking that a
        // folder is there would not be enough to notice.
        fs::create_directories(dir);
        other.emplace(dir);
        std::string error;
        ASSERT_TRUE(other->Claim(error)) << error;
        store.OpenWrite("Manager").Write("CurrentMoney", 3).Commit();
        store.WaitIdle();
        EXPECT_TRUE(log.Has(LogLevel::Error, "another Cashfall process holds the folder"));
        EXPECT_FALSE(fs::exists(dir / "Manager.json"));
        EXPECT_EQ(store.Unwritten(), std::vector<std::string>{"Manager"});
        EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 3);
    }
    // Checked again after the store's destruction, which must not write into the other holder's
    // folder either.
    EXPECT_FALSE(fs::exists(dir / "Manager.json"));
}

// Setting a record aside does not wait for the disk on the frame thread: the writer moves the
// file in order with the record's writes, so a write handed over before lands first and goes
// aside with it, and a write after it never replaces the file that was to be kept.
TEST_F(SaveStoreTest, SetAsideNeverWaitsForTheDiskAndKeepsTheRecordsOrder) {
    WriteFile("Level.json", R"({"ShotInterval":2.0})");
    auto owned = std::make_unique<ControlledFolder>(dir);
    ControlledFolder& files = *owned;
    SaveStore store(dir, std::move(owned));
    ASSERT_TRUE(store.OpenRead("Level"));
    files.Hold(true);  // every write waits until released, here by a slow disk after 1.5 s
    // Until the join below, checks must be EXPECT, not ASSERT: an ASSERT returns from the test,
    // and destroying a thread that was not joined ends the program.
    std::thread disk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        files.Hold(false);
    });
    store.OpenWrite("Level").Write("ShotInterval", 1.0f).Commit();
    store.FlushFrame();
    const auto started = std::chrono::steady_clock::now();
    store.SetAside("Level", "goes with a damaged record");
    // The disk is held for about 1.5 seconds, so a SetAside that waited for the write would exceed
    // this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    store.OpenWrite("Level").Write("ShotInterval", 3.0f).Commit();
    store.FlushFrame();
    disk.join();
    store.WaitIdle();
    // The writer's order is write 1.0, move the file, write 3.0. The first write replaced the 2.0
    // from the start, so 1.0 is what was set aside and 3.0 is the live record.
    EXPECT_EQ(FileText("Level"), R"({"ShotInterval":3.0})");
    std::ifstream kept(dir / "Level.json.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), R"({"ShotInterval":1.0})");
}

TEST_F(SaveStoreTest, ASlowDiskMergesCommitsOfARecordAcrossFrames) {
    auto owned = std::make_unique<ControlledFolder>(dir);
    ControlledFolder& files = *owned;
    SaveStore store(dir, std::move(owned));
    files.Hold(true);
    // The highest number of pending records seen after a flush, while no write can finish.
    size_t most = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        store.OpenWrite("Manager").Write("CurrentMoney", frame).Commit();
        store.OpenWrite(SaveNames(frame % 5)).Write("CurrentNumber", frame).Commit();
        store.FlushFrame();
        most = std::max(most, store.PendingCount());
    }
    EXPECT_LE(most, 6u + 1u);  // one entry per record, and the one being written
    // Must come before WaitIdle, which would otherwise wait for a write that is still held.
    files.Hold(false);
    store.WaitIdle();
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":999})");
    // The last frame is 999, and 999 % 5 = 4, so Bumper_4 gets the final value.
    EXPECT_EQ(FileText("Bumper_4"), R"({"CurrentNumber":999})");
    // Six records with at most two writes each, one possibly under way during the hold and one
    // with the latest state, make 12 at most for 2000 commits.
    EXPECT_LE(files.writes.load(), 12);
}

}  // namespace
