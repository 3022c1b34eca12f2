#pragma once

#include <cassert>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace brimora {

// How every floor reports a failure, from the database layer to the
// window: why it failed, a sentence a user can read (in Portuguese where a
// user sees it), and what it is about (a file, a table, a property, a
// record; may be empty). It is thrown where the caller cannot go on, and
// returned in a Result where failing is one of the expected answers (a
// refused check, a form that does not validate, a save that did not
// happen). Layers that need more (the database's kind of failure, its
// engine code) derive from it, so a catch of Failure sees them all.
class Failure : public std::runtime_error {
public:
    explicit Failure(std::string why, std::string subject = {})
        : std::runtime_error(why)
        , m_why(std::move(why))
        , m_subject(std::move(subject))
    {
    }

    const std::string& why() const { return m_why; }
    const std::string& subject() const { return m_subject; }

private:
    std::string m_why;
    std::string m_subject;
};

// A value, or the failure that kept it from being made: std::expected's
// shape until the compilers we build with all offer it.
template <typename T>
class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        if (!ok())
            throw std::get<1>(m_state);
        return std::get<0>(m_state);
    }
    const T& value() const
    {
        if (!ok())
            throw std::get<1>(m_state);
        return std::get<0>(m_state);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const
    {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Failure> m_state;
};

// Success with nothing to hand back, or the failure.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    void value() const
    {
        if (m_failure)
            throw *m_failure;
    }
    const Failure& failure() const
    {
        assert(m_failure.has_value());
        return *m_failure;
    }

private:
    std::optional<Failure> m_failure;
};

} // namespace brimora
