#include "remote/OscAddresses.h"
#include "engine/TransportAction.h"
#include "engine/TransportActions.h"
#include "remote/OscDecoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The address book against the transport's action table and against the README, so that neither a
// new action nor a new address goes without the other and the README never drifts from the code.
namespace
{
// Every command an address can give, with each whole number of its range (the first few of a long
// one).
std::set<int> actionsReached()
{
    std::set<int> reached;
    for (const auto& row : OscAddresses::incoming())
    {
        if (row.kind != OscCommand::Kind::action)
            continue;
        std::vector<OscDecoder::Arguments> tries;
        if (row.arguments[0] == '\0' || row.argumentsOptional)
            tries.push_back({});
        if (row.arguments[0] == 'i')
            for (int value = row.lowest; value <= juce::jmin(row.highest, row.lowest + 20); ++value)
            {
                OscDecoder::Arguments one;
                one.items[0] = {'i', (double)value};
                one.count = 1;
                tries.push_back(one);
            }
        for (const auto& arguments : tries)
        {
            const auto result = OscDecoder::decode(row.path, arguments);
            EXPECT_EQ(result.outcome, OscDecoder::Outcome::accepted) << row.path;
            reached.insert(result.command.action);
        }
    }
    return reached;
}

TEST(OscAddresses, EveryTransportActionHasAnAddress)
{
    const auto reached = actionsReached();
    for (const auto& row : TransportActions::rows())
        EXPECT_EQ(reached.count(row.action), 1u) << "no OSC address for " << row.label;
    EXPECT_EQ(reached.size(), (size_t)numTransportActions);
}

TEST(OscAddresses, PathsAreUniqueAndUnderOnePrefix)
{
    std::set<std::string> paths;
    for (const auto& row : OscAddresses::incoming())
        EXPECT_TRUE(paths.insert(row.path).second) << row.path;
    for (const auto& row : OscAddresses::outgoing())
        EXPECT_TRUE(paths.insert(std::string("out:") + row.path).second) << row.path;
    for (const auto& path : paths)
        EXPECT_NE(path.find("/reelbox/"), std::string::npos) << path;
}

TEST(OscAddresses, TheReadmeShowsTheTableAsTheCodeHasIt)
{
    const auto readme = juce::File(REELBOX_SOURCE_DIR).getChildFile("README.md").loadFileAsString();
    ASSERT_TRUE(readme.isNotEmpty());
    EXPECT_TRUE(readme.contains(OscAddresses::markdownTable()))
        << "README.md must hold this table as it is:\n"
        << OscAddresses::markdownTable();
}
TEST(OscAddresses, TheManPageNamesEveryAddress)
{
    const auto page =
        juce::File(REELBOX_SOURCE_DIR).getChildFile("packaging/man/reelbox.1").loadFileAsString();
    ASSERT_TRUE(page.isNotEmpty());
    for (const auto& row : OscAddresses::incoming())
        EXPECT_TRUE(page.contains(row.path)) << row.path;
    for (const auto& row : OscAddresses::outgoing())
        EXPECT_TRUE(page.contains(row.path)) << row.path;
}
} // namespace
