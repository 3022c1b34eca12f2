#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace brimora::testing {

// Sets an environment variable (or unsets it, for a null value) for one
// scope, and puts back what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name.c_str(), m_old->c_str(), 1) : ::unsetenv(m_name.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* value) { value ? ::setenv(m_name.c_str(), value, 1) : ::unsetenv(m_name.c_str()); }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace brimora::testing
