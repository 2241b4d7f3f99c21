#pragma once
// A fresh simulated machine for each test, and this process's environment pointed at it the way
// sim/env.sh points a shell: the stand-in powershell.exe and taskkill first on PATH, TEMP inside
// the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.h"
#include "platform/system.h"
#include "common/text.h"

namespace qm::test {

inline const std::string SIM_DIR = QUILLMOOR_SIM_DIR;

class OnSimMachine : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(MACHINES_DIR) / (std::string(info->test_suite_name()) + "." +
                                                       info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        machine_ = (root_ / "machine").string();
        // sim/env.sh decides the variables; take them over from a shell that sourced it.
        Result<ToolOutput> made = start_hidden_tool(
            "bash", {"-c", "\"$1/new-machine\" default \"$2\" >/dev/null && . \"$1/env.sh\" \"$2\" && env -0",
                     "make-machine", SIM_DIR, machine_});
        ASSERT_TRUE(made.ok()) << made.error();
        ASSERT_EQ(made->exit_code, 0u) << made->err;
        const std::string& env = made->out;
        for (std::size_t start = 0; start < env.size();) {
            std::size_t end = env.find('\0', start);
            if (end == std::string::npos) end = env.size();
            const std::string entry = env.substr(start, end - start);
            const std::size_t eq = entry.find('=');
            if (eq != std::string::npos && eq > 0) {
                const std::string name = entry.substr(0, eq);
                if (name != "_" && name != "SHLVL" && name != "PWD" && name != "OLDPWD") {
                    set_env(name, entry.substr(eq + 1));
                }
            }
            start = end + 1;
        }
        set_env("QUILLMOOR_PWSH", std::string(QUILLMOOR_PWSH));
        ASSERT_EQ(parent_folder(find_program("powershell.exe").value_or("")), SIM_DIR + "/bin");
    }

    const std::string& machine() const { return machine_; }
    std::filesystem::path scratch() const { return root_; }

private:
    std::filesystem::path root_;
    std::string machine_;
};

}  // namespace qm::test
