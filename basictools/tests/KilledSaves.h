#pragma once
// Saves cut off by kill -9: a forked child saves in a loop and is killed at a
// random moment; what the file holds afterwards is what a user would find.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace KilledSaves
{

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// save(round) writes one of two versions by the parity of round. Each of
// `kills` children is killed while saving; after each, the file must be one
// whole version.
inline void ExpectWholeFileAfterKills(const std::string& path, const std::function<void(int)>& save,
                                            int kills = 20)
{
    save(1);
    const std::string odd = FileText(path);
    save(0);
    const std::string even = FileText(path);
    ASSERT_NE(odd, even) << "the two versions must differ for a save to write";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int kill = 0; kill < kills; ++kill)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(2);
            try
            {
                for (int round = 1;; ++round)
                    save(round);
            }
            catch (...)
            {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // Where the kill falls is chance; nothing waits on time.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended before the kill";
        const std::string text = FileText(path);
        ASSERT_TRUE(text == odd || text == even) << "kill " << kill << " left " << text.size() << " bytes:\n" << text;
    }
}

} // namespace KilledSaves
