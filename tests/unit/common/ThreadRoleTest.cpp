/*
 * Checks that a ThreadRoles::Scope sets the calling thread's role while it lives and restores the
 * outer role when it ends. A newly started thread reads the message role whatever its creator
 * holds. When REELBOX_THREAD_CHECKS is on, a message-thread SettingsStore call made under the
 * loader role aborts, naming the function and both threads.
 */
#include "common/ThreadRole.h"
#include "media/SettingsStore.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadRole, ScopesNestAndEveryOtherThreadStartsAsTheMessageThread)
{
    EXPECT_EQ(ThreadRoles::current(), ThreadRole::message);
    {
        const ThreadRoles::Scope audio(ThreadRole::audio);
        EXPECT_EQ(ThreadRoles::current(), ThreadRole::audio);
        {
            const ThreadRoles::Scope job(ThreadRole::job);
            EXPECT_EQ(ThreadRoles::current(), ThreadRole::job);
        }
        EXPECT_EQ(ThreadRoles::current(), ThreadRole::audio);
        ThreadRole seenElsewhere = ThreadRole::audio;
        std::thread([&seenElsewhere] { seenElsewhere = ThreadRoles::current(); }).join();
        EXPECT_EQ(seenElsewhere, ThreadRole::message);
    }
    EXPECT_EQ(ThreadRoles::current(), ThreadRole::message);
}

#if REELBOX_THREAD_CHECKS
// The checks are on in this build: a message-thread function called from the loader stops the
// program and names the function and both threads.
TEST(ThreadRoleDeathTest, AMessageThreadFunctionOnTheLoaderAborts)
{
    // The threadsafe style runs the death test by re-executing the test binary instead of forking
    // a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SettingsStore store(SettingsStore::Access::readOnly);
            const ThreadRoles::Scope loader(ThreadRole::loader);
            store.lookup("key");
        },
        "lookup ran on the loader thread; it belongs to the message thread");
}
#endif
