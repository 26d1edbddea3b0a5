// Points HOME and the XDG folders at a fresh temporary folder for one test
// and removes it (restoring the environment) afterwards.
#pragma once

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

// Swaps four environment variables for paths under a newly made folder and undoes both when the
// object goes out of scope. The constructor saves every old value before it overwrites the first
// variable; the destructor replays the saved entries, then deletes the folder tree.
class TempUserHome {
public:
    TempUserHome() {
        char pattern[] = "/tmp/duskmire-home-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_root = made ? made : "";
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_STATE_HOME");
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (m_root + "/state").c_str(), 1);
    }
    ~TempUserHome() {
        for (int i = 0; i < m_count; ++i) {
            if (m_had[i])
                ::setenv(m_names[i], m_values[i].c_str(), 1);
            else
                ::unsetenv(m_names[i]);
        }
        // FTW_DEPTH visits a folder's contents before the folder itself, since remove() fails on a
        // non-empty directory; FTW_PHYS keeps the walk from following symbolic links.
        if (!m_root.empty())
            ::nftw(m_root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempUserHome(const TempUserHome&) = delete;
    TempUserHome& operator=(const TempUserHome&) = delete;

    const std::string& Root() const { return m_root; }
    std::string DataFolder() const { return m_root + "/data/Quellworks/DuskmireVyr"; }
    std::string StateFolder() const { return m_root + "/state/Quellworks/DuskmireVyr"; }

private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
    void Save(const char* name) {
        const char* v = std::getenv(name);
        m_names[m_count] = name;
        // Unset differs from set but empty: this flag tells the destructor which variables to
        // unset again.
        m_had[m_count] = v != nullptr;
        m_values[m_count] = v ? v : "";
        ++m_count;
    }
    std::string m_root;
    // Sized for the constructor's four Save calls.
    const char* m_names[4];
    bool m_had[4];
    std::string m_values[4];
    int m_count = 0;
};
