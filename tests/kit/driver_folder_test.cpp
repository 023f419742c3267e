// A driver finds its configuration beside its own file, wherever that file
// was copied, whatever characters the folder's name has: the configured
// device reads configured.ini from the kit's driver folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dynamic_library.h"
#include "fictif.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The library loaded from a path given in full Unicode (the wide loader on
// Windows), as a host that keeps every character of its paths loads it.
class WideLoaded {
public:
    explicit WideLoaded(const fs::path& path)
    {
#if defined(_WIN32)
        handle_ = LoadLibraryW(path.c_str());
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~WideLoaded()
    {
        if (!handle_) return;
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
    }
    WideLoaded(const WideLoaded&) = delete;
    WideLoaded& operator=(const WideLoaded&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    template <class Fn>
    Fn function(const char* name) const
    {
#if defined(_WIN32)
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
        return reinterpret_cast<Fn>(dlsym(handle_, name));
#endif
    }

private:
    void* handle_ = nullptr;
};

// A path as UTF-8 bytes, for messages.
std::string shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int process_id()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

class DriverFolder : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("driver-folder-" + std::to_string(process_id()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A copy of the built driver in a folder of its own under `name`, with
    // `setting` in its configuration file unless it is empty.
    fs::path install_copy(const std::u8string& name, const std::string& setting)
    {
        const fs::path folder = root_ / fs::path(name);
        fs::create_directories(folder);
        const fs::path built = fs::u8path(fictif::host::host_path(CONFIGURED_LIBRARY_FILE));
        fs::copy_file(built, folder / built.filename());
        if (!setting.empty()) std::ofstream(folder / "configured.ini") << setting << "\n";
        return folder / built.filename();
    }

    fs::path root_;
};

struct Readings {
    int ea;
    double ead;
    std::string eadstr;
};

Readings read_setting(const fs::path& library_path)
{
    WideLoaded library(library_path);
    EXPECT_TRUE(library.loaded()) << shown(library_path);
    if (!library.loaded()) return {};
    using IntFn = int(FICTIF_STDCALL*)(int);
    using DoubleFn = double(FICTIF_STDCALL*)(int);
    using TextFn = const char*(FICTIF_STDCALL*)(const char*);
    const auto ea = library.function<IntFn>("stdea");
    const auto ead = library.function<DoubleFn>("stdead");
    const auto eadstr = library.function<TextFn>("stdeadstr");
    EXPECT_TRUE(ea && ead && eadstr);
    if (!ea || !ead || !eadstr) return {};
    return {ea(0), ead(0), eadstr("0")};
}

TEST_F(DriverFolder, EachCopyReadsTheFileBesideItselfWhateverItsFolderIsCalled)
{
    // (folder name, its configuration)
    const std::pair<std::u8string, std::string> copies[] = {
        {u8"plain", "42"},
        {u8"dossier \u00e9t\u00e9 \u65e5\u672c \u0416", "-7"},
        {u8"espace et \u00e9", "1234567"},
    };
    std::vector<fs::path> paths;
    for (const auto& [name, setting] : copies) paths.push_back(install_copy(name, setting));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Readings got = read_setting(paths[i]);
        const int expected = std::stoi(copies[i].second);
        EXPECT_EQ(got.ea, expected) << shown(paths[i]);
        EXPECT_EQ(got.ead, expected);
        EXPECT_EQ(got.eadstr, std::to_string(expected) + ".000000");
    }
}

TEST_F(DriverFolder, WithoutItsFileTheDeviceGivesNoAnswerInEveryFlavour)
{
    const Readings got = read_setting(install_copy(u8"sans r\u00e9glage \u0416", ""));
    EXPECT_EQ(got.ea, FICTIF_INT_ERROR);
    EXPECT_EQ(got.ead, FICTIF_DOUBLE_ERROR);
    EXPECT_EQ(got.eadstr, "-777.000000");
}

}  // namespace
