// The real Windows registry behind TRegistry (under wine in CI): every value type through both
// roots, the fallback to HKEY_CURRENT_USER, and a several-value write stopped midway.

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>

#include "platform/os/Registry.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsRegistryStore.h"

namespace os {
namespace {

// Every test works in a key of its own, below the program's real vendor key, removed after.
std::string FreshKeyName()
{
    // Two draws are joined into one name, so a key left by an earlier run or made by a run at the
    // same time is not picked up by chance.
    std::random_device source;
    return "TavenorTest-" + std::to_string(source()) + std::to_string(source());
}

// The root that the first opened key settles on is remembered outside the accessors, for the whole
// process. Each test therefore starts and ends by forgetting it; otherwise the outcome would
// depend on which test ran before.
class WindowsRegistry : public ::testing::Test {
protected:
    void SetUp() override { ForgetRegistryRootForTesting(); }
    void TearDown() override
    {
        // The refusal and the fault are process-wide too and are cleared even after a failed
        // assertion, since gtest still runs TearDown then. The deletion below calls the Windows
        // API directly and tries both roots, because a test may have written under either; a root
        // without the key just returns an error, which is ignored.
        RefuseLocalMachineForTesting(false);
        SetRegistryFaultForTesting(std::nullopt);
        ForgetRegistryRootForTesting();
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            ::RegDeleteTreeW(root, WideFromUtf8(subkey).c_str());
    }

    // Each call gives a new accessor with a store of its own, so what a second accessor sees comes
    // from the registry or from process-wide state, not from the first object.
    static TRegistry Accessor() { return TRegistry(std::make_unique<WindowsRegistryStore>()); }

    // The raw value as the registry holds it, read past the store.
    static std::optional<std::pair<DWORD, std::string>> Raw(HKEY root, const std::string& key, const std::string& name)
    {
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(root, WideFromUtf8(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD type = 0;
        // A value above 4096 bytes makes the query fail, and Raw then returns nullopt as it does
        // for a missing one. On entry `size` is the room in the buffer, on return the bytes used.
        BYTE data[4096];
        DWORD size = sizeof data;
        // The status is kept so that the key can be closed before either return.
        const LSTATUS status = ::RegQueryValueExW(opened, WideFromUtf8(name).c_str(), nullptr, &type, data, &size);
        ::RegCloseKey(opened);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // The length is passed explicitly because the data holds NUL bytes: a REG_DWORD of 1 is 01
        // 00 00 00 and would otherwise end after its first byte.
        return std::make_pair(type, std::string(reinterpret_cast<const char*>(data), size));
    }

    static bool KeyExists(HKEY root, const std::string& key)
    {
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(root, WideFromUtf8(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(opened);
        return true;
    }

    // The order of these four fields matters: members are initialised as declared, and each of the
    // later ones is built from an earlier one.
    std::string testKey = FreshKeyName();
    std::string subkey = "SOFTWARE\\Orvelin\\" + testKey;
    // The accessor is given a path with a leading and a trailing backslash, while the Windows
    // calls take `userSubkey`, the same key without them.
    std::string userKey = "\\" + subkey + "\\alice\\";
    std::string userSubkey = subkey + "\\alice";
};

std::string Utf16Bytes(const std::wstring& text)
{
    // The extra character is the terminating NUL, which c_str() guarantees. With the two-byte
    // wchar_t of Windows, L"" gives 2 bytes and L"ab" gives 6.
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

TEST_F(WindowsRegistry, EveryValueTypeRoundTripsThroughBothRoots)
{
    for (const RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
        const HKEY rawRoot = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        SCOPED_TRACE(root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
        {
            // The writer lives in a block of its own, so it is destroyed before the reader opens
            // the key and the values must have reached the registry by then.
            TRegistry writer = Accessor();
            // The root is set before OpenKey, which resolves the path against it.
            writer.RootKey = root;
            ASSERT_TRUE(writer.OpenKey(userKey, true));
            EXPECT_TRUE(KeyExists(rawRoot, userSubkey)) << "the key is made where its root says";
            writer.WriteBool("Alarm", true);
            writer.WriteInteger("Typ", -7);
            // 46014.5 has an exact binary form, so the reader can compare with EXPECT_EQ rather
            // than a tolerance.
            writer.WriteFloat("Kdy", 46014.5);
            writer.WriteString("Zprava", "Vstávej, Jiří!\nŽluťoučký kůň");
            writer.WriteString("Prázdná", "");
            // Three bytes is an odd length, which would show any rounding to whole UTF-16 units.
            writer.WriteValue("Lichá", RegistryValue{RegBinary, {1, 2, 3}});
            // Text types are handed over as narrow text with one NUL, not as UTF-16: these four
            // bytes come back from ReadString as the three characters %A%.
            writer.WriteValue("Cesta", RegistryValue{RegExpandSz, {'%', 'A', '%', 0}});
            writer.WriteValue("Seznam", RegistryValue{RegMultiSz, {'a', 0, 0, 0}});
            // A type given only by number must pass through unchanged. The first and the last of
            // the eight bytes are not zero, so a loss at either end would show.
            writer.WriteValue("Velké", RegistryValue{11, {1, 0, 0, 0, 0, 0, 0, 0x80}});
        }
        TRegistry reader = Accessor();
        reader.RootKey = root;
        ASSERT_TRUE(reader.OpenKey(userKey, false));
        EXPECT_TRUE(reader.ReadBool("Alarm"));
        EXPECT_EQ(reader.ReadInteger("Typ"), -7);
        EXPECT_EQ(reader.ReadFloat("Kdy"), 46014.5);
        EXPECT_EQ(reader.ReadString("Zprava"), "Vstávej, Jiří!\nŽluťoučký kůň");
        EXPECT_EQ(reader.ReadString("Prázdná"), "");
        EXPECT_EQ(reader.ReadValue("Lichá"), (RegistryValue{RegBinary, {1, 2, 3}})) << "a binary keeps its length";
        EXPECT_EQ(reader.ReadString("Cesta"), "%A%") << "REG_EXPAND_SZ is read as text, not expanded";
        EXPECT_EQ(reader.ReadValue("Seznam"), (RegistryValue{RegMultiSz, {'a', 0, 0, 0}}))
            << "other types keep their bytes";
        EXPECT_EQ(reader.ReadValue("Velké"), (RegistryValue{11, {1, 0, 0, 0, 0, 0, 0, 0x80}}));
        EXPECT_FALSE(reader.ValueExists("Nic"));

        // As other Windows programs see them: the types and sizes the saved alarm's key is read with.
        EXPECT_EQ(Raw(rawRoot, userSubkey, "Alarm"), std::make_pair(DWORD{REG_DWORD}, std::string("\1\0\0\0", 4)));
        EXPECT_EQ(Raw(rawRoot, userSubkey, "Kdy")->first, DWORD{REG_BINARY});
        // Eight bytes is the size of a double: a float is stored as its raw bytes, not as text.
        EXPECT_EQ(Raw(rawRoot, userSubkey, "Kdy")->second.size(), 8u);
        EXPECT_EQ(Raw(rawRoot, userSubkey, "Zprava"),
                  std::make_pair(DWORD{REG_SZ}, Utf16Bytes(L"Vstávej, Jiří!\nŽluťoučký kůň")))
            << "a REG_SZ is UTF-16 with its terminating NUL";
        EXPECT_EQ(Raw(rawRoot, userSubkey, "Prázdná"), std::make_pair(DWORD{REG_SZ}, Utf16Bytes(L"")));
    }
}

TEST_F(WindowsRegistry, TheReadRulesHoldOverTheRealRegistry)
{
    TRegistry registry = Accessor();
    ASSERT_TRUE(registry.OpenKey(userKey, true));
    // The text would parse as an integer, so the throw below shows that the stored type decides
    // and nothing is converted.
    registry.WriteString("Typ", "1");
    // Four bytes have the right type for a float but half its length.
    registry.WriteValue("Kdy", RegistryValue{RegBinary, {0, 0, 0, 0}});
    EXPECT_THROW(registry.ReadInteger("Typ"), sysutils::ERegistryException) << "an integer needs a REG_DWORD";
    EXPECT_THROW(registry.ReadFloat("Kdy"), sysutils::ERegistryException) << "a float needs eight bytes";
    try {
        registry.ReadBool("Alarm");
        // Reached only when ReadBool does not throw; the catch then checks that the message names
        // the value.
        FAIL() << "a missing bool fails";
    } catch (const sysutils::ERegistryException& failure) {
        EXPECT_STREQ(failure.what(), "Failed to get data for 'Alarm'");
    }
}

TEST_F(WindowsRegistry, AKeyThatIsMissingIsNotMadeWithoutCanCreate)
{
    TRegistry registry = Accessor();
    EXPECT_FALSE(registry.OpenKey(userKey, false));
    // Both roots are checked, because an open that fails under one could have gone on to make the
    // key under the other.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userSubkey));
}

TEST_F(WindowsRegistry, ARefusedLocalMachineFallsBackToTheSamePathUnderTheCurrentUserForTheWholeRun)
{
    RefuseLocalMachineForTesting(true);
    {
        TRegistry writer = Accessor();
        ASSERT_TRUE(writer.OpenKey(userKey, true)) << "a normal user's saved alarm still opens";
        // CurrentPath names the root that was asked for, even though the key really lies under
        // HKEY_CURRENT_USER, as the raw checks below show.
        EXPECT_EQ(writer.CurrentPath(), "HKEY_LOCAL_MACHINE\\" + userSubkey);
        writer.WriteBool("Alarm", true);
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey));
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, userSubkey, "Alarm"), std::make_pair(DWORD{REG_DWORD}, std::string("\1\0\0\0", 4)));

    // Should HKEY_LOCAL_MACHINE become writable later in the run, the run keeps its root.
    RefuseLocalMachineForTesting(false);
    TRegistry reader = Accessor();
    // The reader may create keys on purpose: if the run switched back now, this open would make
    // the key under HKEY_LOCAL_MACHINE and the last check would catch it.
    ASSERT_TRUE(reader.OpenKey(userKey, true));
    EXPECT_TRUE(reader.ReadBool("Alarm"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey)) << "reads and writes of one run use one root";
}

TEST_F(WindowsRegistry, AnOpenLocalMachineKeepsTheRunThere)
{
    TRegistry first = Accessor();
    // The first successful open settles the root. The refusal comes only afterwards, the reverse
    // of the order in the test above.
    ASSERT_TRUE(first.OpenKey(userKey, true));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey)) << "an administrator's key stays under HKEY_LOCAL_MACHINE";
    RefuseLocalMachineForTesting(true);
    TRegistry second = Accessor();
    // With creation allowed, a fallback would succeed here, so the false result shows that the
    // settled root is kept even when it stops working.
    EXPECT_FALSE(second.OpenKey(userKey, true)) << "no switch to the other root in the middle of a run";
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userSubkey));
}

TEST_F(WindowsRegistry, AKeyThatOpensUnderNeitherRootFails)
{
    RefuseLocalMachineForTesting(true);
    TRegistry registry = Accessor();
    // A component longer than the registry allows (255 characters) is refused under every root.
    EXPECT_FALSE(registry.OpenKey(userKey + std::string(300, 'x') + "\\", true));
    EXPECT_FALSE(registry.HasOpenKey());
}

// A commit first writes the held values into the subkey ~pending and then copies them into the
// key. A stop in the first phase must leave all the old values, a stop in the second all the new
// ones, never a mixture.
class InterruptedUpdate : public WindowsRegistry {
protected:
    // `alarm` is stored twice, as a bool and as an integer, so one update spans several value
    // types and a mixture of old and new would be noticed.
    static void WriteAll(TRegistry& registry, int alarm, const std::string& message, double at)
    {
        registry.WriteBool("Alarm", alarm != 0);
        registry.WriteString("Zprava", message);
        registry.WriteFloat("Kdy", at);
        registry.WriteInteger("Typ", alarm);
    }
    // Stores the old values, then the new ones in one update that stops at `stop` (or not at all).
    void StoreOldThenNew(std::optional<RegistryFaultStep> stop)
    {
        TRegistry registry = Accessor();
        ASSERT_TRUE(registry.OpenKey(userKey, true));
        // Outside BeginUpdate the writes need no commit; these are the old values that a stopped
        // update has to preserve.
        WriteAll(registry, 0, "stará", 1.0);
        registry.BeginUpdate();
        WriteAll(registry, 1, "nová", 2.0);
        EXPECT_EQ(registry.ReadString("Zprava"), "nová") << "reads see the held writes";
        // The fault is set only after all writes are held, so CommitUpdate is the call that meets
        // it. With nullopt no fault is set and the commit runs through.
        SetRegistryFaultForTesting(stop);
        if (stop) {
            EXPECT_THROW(registry.CommitUpdate(), sysutils::ERegistryException);
        } else {
            registry.CommitUpdate();
        }
    }
    void ExpectAll(int alarm, const std::string& message, double at)
    {
        TRegistry reader = Accessor();
        // This open is part of what is tested: it settles whatever an interrupted commit left. The
        // check for ~pending therefore has to come after it.
        ASSERT_TRUE(reader.OpenKey(userKey, false));
        EXPECT_EQ(reader.ReadBool("Alarm"), alarm != 0);
        EXPECT_EQ(reader.ReadString("Zprava"), message);
        EXPECT_EQ(reader.ReadFloat("Kdy"), at);
        EXPECT_EQ(reader.ReadInteger("Typ"), alarm);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey + "\\~pending")) << "no half-done update is left";
    }
};

TEST_F(InterruptedUpdate, ACommitStoppedWhileWritingKeepsEveryOldValue)
{
    StoreOldThenNew(RegistryFaultStep::WritePending);
    ExpectAll(0, "stará", 1.0);
}

TEST_F(InterruptedUpdate, ACommitStoppedWhileCopyingIsFinishedByTheNextOpen)
{
    StoreOldThenNew(RegistryFaultStep::CopyIntoKey);
    // This has to be looked at before ExpectAll, whose open finishes the copy and removes the
    // subkey.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, userSubkey + "\\~pending")) << "the stop left the copy half done";
    ExpectAll(1, "nová", 2.0);
}

TEST_F(InterruptedUpdate, ACompleteCommitWritesEveryValueAndLeavesNoSubkey)
{
    StoreOldThenNew(std::nullopt);
    ExpectAll(1, "nová", 2.0);
}

} // namespace
} // namespace os
