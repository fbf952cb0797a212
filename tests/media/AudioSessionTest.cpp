/*
 * Drives the shared audio session through category, activation and output route changes, and
 * checks both the resulting state and the log of requests. The setters return something that tests
 * true on an error, so EXPECT_FALSE means that the change was accepted. Because the session is one
 * object for the whole process, the fixture resets it before and after each test.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

namespace {

using Category = media::AudioSession::Category;

class AudioSessionTest : public testing::Test {
protected:
    void SetUp() override { session.reset(); }
    void TearDown() override { session.reset(); }

    media::AudioSession& session = media::AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, TakesACategoryAndRecordsTheRequest)
{
    EXPECT_EQ(session.category(), Category::SoloAmbient);
    EXPECT_FALSE(session.setCategory(Category::Playback));
    EXPECT_FALSE(session.setActive(true));
    EXPECT_EQ(session.category(), Category::Playback);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.categoryRequests(), std::vector{Category::Playback});
    EXPECT_EQ(session.activationRequests(), std::vector{true});
}

TEST_F(AudioSessionTest, ARefusedChangeIsAnErrorAndChangesNothing)
{
    session.setRefusesChanges(true);
    EXPECT_TRUE(session.setCategory(Category::Record));
    EXPECT_TRUE(session.setActive(true));
    EXPECT_EQ(session.category(), Category::SoloAmbient);
    EXPECT_FALSE(session.isActive());
    // A refused request is still logged, so the log tells what was asked for and category() what
    // took effect.
    EXPECT_EQ(session.categoryRequests(), std::vector{Category::Record});
}

TEST_F(AudioSessionTest, RoutesOutputToTheLoudspeakerUntilTheOverrideEnds)
{
    using Port = media::AudioSession::PortOverride;
    EXPECT_EQ(session.outputOverride(), Port::None);
    EXPECT_FALSE(session.overrideOutputAudioPort(Port::Speaker));
    EXPECT_EQ(session.outputOverride(), Port::Speaker);
    EXPECT_FALSE(session.overrideOutputAudioPort(Port::None));
    EXPECT_EQ(session.outputOverride(), Port::None);
    session.setRefusesChanges(true);
    EXPECT_TRUE(session.overrideOutputAudioPort(Port::Speaker));
    EXPECT_EQ(session.outputOverride(), Port::None);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. The last Speaker is the refused request.
    EXPECT_EQ(session.overrideRequests(), (std::vector{Port::Speaker, Port::None, Port::Speaker}));
}

} // namespace
