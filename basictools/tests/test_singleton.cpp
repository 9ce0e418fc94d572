/*
 * Exercises two on-demand singleton templates through small probe types with static counters. The
 * counters are not reset, so expected numbers add up through a test, and no two tests share a
 * probe type. The plain form goes away on an explicit DestroyInstance call, the counted form when
 * its last Ref is gone. The last test checks what happens to an instance still alive when the
 * process exits.
 */
#include "CSingleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{

struct Counted : CSingleton<Counted>
{
    Counted() { ++constructed; }
    ~Counted() override { ++destroyed; }
    static inline int constructed = 0;
    static inline int destroyed = 0;
};

struct Handled : CRefCountedSingleton<Handled>
{
    Handled() { ++constructed; }
    ~Handled() override { ++destroyed; }
    static inline int constructed = 0;
    static inline int destroyed = 0;
};

struct Failing : CSingleton<Failing>
{
    Failing()
    {
        // The attempt is counted before the throw, so the first call fails with attempts at 1 and
        // the second succeeds with 2.
        if (attempts++ == 0)
            throw std::runtime_error("first attempt fails");
    }
    static inline int attempts = 0;
};

struct Farewell : CSingleton<Farewell>
{
    ~Farewell() override { std::fputs("farewell once\n", stderr); }
};

TEST(SingletonTest, CreateDestroyCreateAgain)
{
    Counted::DestroyInstance();  // absent: nothing happens
    EXPECT_EQ(Counted::destroyed, 0);
    Counted* first = Counted::GetInstance();
    EXPECT_EQ(Counted::GetInstance(), first);
    EXPECT_EQ(Counted::constructed, 1);
    Counted::DestroyInstance();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_FALSE(Counted::IsCreated());
    Counted::GetInstance();
    EXPECT_EQ(Counted::constructed, 2);
    Counted::DestroyInstance();
    Counted::DestroyInstance();
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST(SingletonTest, ThrowingConstructorLeavesItAbsent)
{
    EXPECT_THROW(Failing::GetInstance(), std::runtime_error);
    EXPECT_FALSE(Failing::IsCreated());
    EXPECT_NE(Failing::GetInstance(), nullptr);
    EXPECT_EQ(Failing::attempts, 2);
    Failing::DestroyInstance();
}

TEST(SingletonTest, HandlesGovernTheLifetime)
{
    {
        // Held by pointer so that this handle can be released while second is still in scope.
        auto first = std::make_unique<Handled::Ref>();
        Handled::Ref second;
        EXPECT_EQ(Handled::constructed, 1);
        EXPECT_EQ(Handled::GetUserCount(), 2);
        first.reset();
        EXPECT_EQ(Handled::destroyed, 0);
        EXPECT_TRUE(Handled::IsCreated());
    }
    EXPECT_EQ(Handled::destroyed, 1);
    EXPECT_FALSE(Handled::IsCreated());
    {
        Handled::Ref third;
        // A copied Ref counts as a user too: third and copy make 2, with one instance between
        // them.
        Handled::Ref copy = third;
        EXPECT_EQ(Handled::constructed, 2);
        EXPECT_EQ(Handled::GetUserCount(), 2);
    }
    EXPECT_EQ(Handled::destroyed, 2);
}

TEST(SingletonDeathTest, InstanceLeftAtExitIsDeletedOnce)
{
    // The block runs in a child process, so std::exit ends that child and not the test run. The
    // anchors allow one line on stderr; a second deletion would print another and fail the match.
    EXPECT_EXIT(
        {
            Farewell::GetInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^farewell once\n$");
}

}  // namespace
