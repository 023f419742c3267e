// A device's on_unload runs once each time the driver is unloaded, and not
// before: the unloading device logs each call to a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dynamic_library.h"
#include "fictif.h"

namespace {

// The lines of the log, 0 while it does not exist.
int logged_unloads(const std::filesystem::path& log)
{
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line, "unloaded");
        ++lines;
    }
    return lines;
}

TEST(OnUnload, RunsOnceAtEachUnload)
{
    const std::filesystem::path log = std::filesystem::absolute("unloading_device.log");
    std::filesystem::remove(log);
    const std::string log_text = log.string();
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("UNLOADING_DEVICE_LOG", log_text.c_str()), 0);
#else
    ASSERT_EQ(setenv("UNLOADING_DEVICE_LOG", log_text.c_str(), 1), 0);
#endif
    for (int load = 1; load <= 3; ++load) {
        fictif::host::DynamicLibrary library(UNLOADING_LIBRARY_FILE);
        ASSERT_TRUE(library.loaded()) << library.error();
        const auto ea = library.function<int(FICTIF_STDCALL*)(int)>("stdea");
        ASSERT_NE(ea, nullptr);
        EXPECT_EQ(ea(0), 1);
        EXPECT_EQ(logged_unloads(log), load - 1) << "before unload " << load;
        library.unload();
        EXPECT_EQ(logged_unloads(log), load) << "after unload " << load;
    }
    std::filesystem::remove(log);
}

}  // namespace
