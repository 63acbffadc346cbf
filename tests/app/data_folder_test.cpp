/*
 * Checks which save and cache folders result from given environment variables. The cases change
 * this process's own environment and then ask again, so the folder has to be worked out at each
 * call and not remembered. Nothing is restored afterwards: each test sets the variables it relies
 * on.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/os/data_folder.h"
#include "platform/store/save_store.h"

using namespace gd;

namespace {

// The save and the developer screenshots share one folder, whatever the environment says.
TEST(DataFolder, AbsoluteXdgDataHomeOnlyElseHome) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        std::string want;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/garage-drive"},
        {"relative/data", "/home/p", "/home/p/.local/share/garage-drive"},
        {"", "/home/p", "/home/p/.local/share/garage-drive"},
        {nullptr, "/home/p", "/home/p/.local/share/garage-drive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // An empty value and an unset variable are different inputs: setenv can only produce the
        // first, so the null row needs unsetenv. Both must fall back to HOME.
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(dataFolder(), c.want);
        EXPECT_EQ(SaveStore::defaultPath(), c.want + "/save.db");
    }
}

// Compiled shaders follow the same rules under the cache folder.
TEST(DataFolder, CacheFolderTakesAnAbsoluteXdgCacheHomeOnly) {
    setenv("HOME", "/home/p", 1);
    setenv("XDG_CACHE_HOME", "/cache", 1);
    EXPECT_EQ(cacheFolder(), "/cache/garage-drive");
    setenv("XDG_CACHE_HOME", "relative", 1);
    EXPECT_EQ(cacheFolder(), "/home/p/.cache/garage-drive");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(cacheFolder(), "/home/p/.cache/garage-drive");
}

}  // namespace
