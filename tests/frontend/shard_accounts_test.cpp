// The serving test shard's accounts file: written and read back, the password only as a salted
// hash, and damaged lines refused with their line.
#include "datagen/shard_accounts.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Both accounts get the same password on purpose: with equal input, only the salt can make the
// stored hashes differ, which the comparisons near the end rely on.
TEST(ShardAccounts, ThePasswordIsKeptOnlyAsASaltedHash)
{
    testkit::TempDir dir("zqaccounts");
    const std::string path = dir.file("accounts.txt");
    std::string why;
    ASSERT_TRUE(datagen::writeShardAccounts(path,
                                            {datagen::makeShardAccount("demo", "sesame", {"Wanderer", "Second"}),
                                             datagen::makeShardAccount("twin", "sesame", {})},
                                            &why))
        << why;
    const std::string text = testkit::readTextFile(path);
    // The raw file text is searched, not the parsed accounts, so the password showing up in any
    // field or comment would fail here.
    EXPECT_EQ(text.find("sesame"), std::string::npos) << text;
    std::vector<datagen::ShardAccount> read;
    ASSERT_TRUE(datagen::readShardAccounts(path, read, &why)) << why;
    // Fatal on a wrong count, because the checks below index read[0] and read[1].
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].characters, (std::vector<std::string>{"Wanderer", "Second"}));
    EXPECT_TRUE(read[0].accepts("sesame"));
    EXPECT_FALSE(read[0].accepts("Sesame"));
    EXPECT_FALSE(read[0].accepts(""));
    EXPECT_TRUE(read[1].accepts("sesame"));
    EXPECT_NE(read[0].salt, read[1].salt) << "each account has a salt of its own";
    EXPECT_NE(read[0].hash, read[1].hash);
    // An unknown name gives a null pointer, so the demo lookup below asserts non-null before it
    // calls accepts.
    EXPECT_EQ(datagen::findShardAccount(read, "nobody"), nullptr);
    // The demo install's account is the one the README names.
    std::vector<datagen::ShardAccount> demo;
    ASSERT_TRUE(datagen::readShardAccounts(testkit::demoInstallDir() + "/" + datagen::kShardAccountsFileName, demo, &why))
        << why;
    const datagen::ShardAccount* a = datagen::findShardAccount(demo, datagen::kDemoAccountName);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->accepts(datagen::kDemoAccountPassword));
}

TEST(ShardAccounts, DamagedLinesAreRefusedWithTheirLine)
{
    testkit::TempDir dir("zqaccounts");
    // 64 hex digits make a hash of the accepted length; substr(2) in the table leaves 62, which is
    // refused.
    const std::string hash(64, 'a');
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"character Early\n", "line 1: a character before any account"},
        {"account demo 00ff 10 " + hash.substr(2) + "\n", "line 1: an account line is NAME SALT ITERATIONS HASH"},
        {"account demo 0g 10 " + hash + "\n", "line 1: an account line is NAME SALT ITERATIONS HASH"},
        {"account demo 00 0 " + hash + "\n", "line 1: an account line is NAME SALT ITERATIONS HASH"},
        {"account demo 00 10 " + hash + "\naccount demo 00 10 " + hash + "\n", "line 2: account demo comes twice"},
        {"# six\naccount demo 00 10 " + hash + "\ncharacter A\ncharacter B\ncharacter C\ncharacter D\ncharacter E\n"
         "character F\n",
         "line 8: an account has at most five characters"},
        {"password demo sesame\n", "line 1: unknown line kind 'password'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(testkit::writeTextFile(dir.file("a.txt"), c.text));
        // Fresh for each case, so a message left by the case before cannot satisfy the comparison.
        std::vector<datagen::ShardAccount> read;
        std::string why;
        EXPECT_FALSE(datagen::readShardAccounts(dir.file("a.txt"), read, &why));
        EXPECT_EQ(why, c.error);
    }
}

}  // namespace
