#pragma once
// The project's one Result type: a value or an error, never both. Errors are values inside the core;
// only the bindings turn them into Python exceptions.
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix {

template <class E>
struct Err {
    E error;
};
template <class E>
Err(E) -> Err<E>;

template <class E>
Err<std::decay_t<E>> err(E&& e) {
    return Err<std::decay_t<E>>{std::forward<E>(e)};
}

template <class T, class E>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    template <class U = T,
              std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
                                   !std::is_same_v<std::decay_t<U>, Err<E>>,
                               int> = 0>
    Result(U&& value) : data_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class F, std::enable_if_t<std::is_constructible_v<E, F&&>, int> = 0>
    Result(Err<F> e) : data_(std::in_place_index<1>, std::move(e.error)) {}

    bool ok() const noexcept { return data_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(check_ok()); }
    const T& value() const& { return std::get<0>(check_ok()); }
    T&& value() && { return std::get<0>(std::move(check_ok())); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(check_err()); }
    const E& error() const& { return std::get<1>(check_err()); }
    E&& error() && { return std::get<1>(std::move(check_err())); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(data_) : static_cast<T>(std::forward<U>(fallback));
    }

    // Applies f to the value; an error passes through unchanged.
    template <class F>
    auto map(F&& f) && -> Result<std::invoke_result_t<F, T&&>, E> {
        if (ok()) return std::forward<F>(f)(std::get<0>(std::move(data_)));
        return Err<E>{std::get<1>(std::move(data_))};
    }
    // Applies f to the error; a value passes through unchanged.
    template <class F>
    auto map_error(F&& f) && -> Result<T, std::invoke_result_t<F, E&&>> {
        using E2 = std::invoke_result_t<F, E&&>;
        if (ok()) return std::get<0>(std::move(data_));
        return Err<E2>{std::forward<F>(f)(std::get<1>(std::move(data_)))};
    }

private:
    std::variant<T, E>& check_ok() {
        OMBRELIX_CHECK(ok(), "called `Result::value()` on an error value");
        return data_;
    }
    const std::variant<T, E>& check_ok() const {
        OMBRELIX_CHECK(ok(), "called `Result::value()` on an error value");
        return data_;
    }
    std::variant<T, E>& check_err() {
        OMBRELIX_CHECK(!ok(), "called `Result::error()` on a success value");
        return data_;
    }
    const std::variant<T, E>& check_err() const {
        OMBRELIX_CHECK(!ok(), "called `Result::error()` on a success value");
        return data_;
    }

    std::variant<T, E> data_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    // User-provided, so that `return {}` only disengages the error: a defaulted constructor would make that
    // value-initialisation zero-fill the whole optional error first, on every success path.
    Result() noexcept {}
    template <class F, std::enable_if_t<std::is_constructible_v<E, F&&>, int> = 0>
    Result(Err<F> e) : error_(std::in_place, std::move(e.error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    void value() const { OMBRELIX_CHECK(ok(), "called `Result::value()` on an error value"); }

    E& error() & { return check_err(); }
    const E& error() const& { return const_cast<Result*>(this)->check_err(); }
    E&& error() && { return std::move(check_err()); }

    template <class F>
    auto map_error(F&& f) && -> Result<void, std::invoke_result_t<F, E&&>> {
        using E2 = std::invoke_result_t<F, E&&>;
        if (ok()) return {};
        return Err<E2>{std::forward<F>(f)(std::move(*error_))};
    }

private:
    E& check_err() {
        OMBRELIX_CHECK(!ok(), "called `Result::error()` on a success value");
        return *error_;
    }
    std::optional<E> error_;
};

}  // namespace ombrelix

// Early return on error (a GCC statement expression): `auto v = OMBRELIX_TRY(parse(x));` yields the value,
// or returns the error (converted to the caller's error type when that type can be built from it).
#define OMBRELIX_TRY(...) OMBRELIX_TRY_NAMED(OMBRELIX_TRY_CONCAT(ombrelix_try_result_, __COUNTER__), __VA_ARGS__)
// Each use gets a local of its own name, so that nested uses do not shadow each other.
#define OMBRELIX_TRY_CONCAT(a, b) OMBRELIX_TRY_CONCAT_EXPANDED(a, b)
#define OMBRELIX_TRY_CONCAT_EXPANDED(a, b) a##b
#define OMBRELIX_TRY_NAMED(name, ...)                                    \
    ({                                                                   \
        auto&& name = (__VA_ARGS__);                                     \
        if (!name.ok()) return ::ombrelix::Err{std::move(name).error()}; \
        std::move(name).value();                                         \
    })
