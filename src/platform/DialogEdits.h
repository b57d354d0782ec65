#pragma once
// What a modal dialog's OK stores. A dialog shows the terminal's values as
// they stand when it opens, and while it is up events run: the host is read,
// and its sequences may change some of those values meanwhile. OK therefore
// takes from the dialog only what the user changed there, that is every value
// that differs from the one the dialog opened with; every other value is the
// terminal's as it stands at OK.
//
// A dialog keeps its values in a record that names its fields once, for the
// const and the writable use alike:
//
//     template <class Self> static auto Fields(Self& v) { return std::tie(v.A, v.B); }
//
// A field that is an array is taken element by element (each user key of a
// table on its own). A field the record does not name is the terminal's.

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace mv {

namespace dialog_edits {

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
void Take(const T& opened, const T& edited, T& now)
{
    if constexpr (IsArray<T>::value) {
        for (std::size_t i = 0; i < now.size(); ++i) Take(opened[i], edited[i], now[i]);
    } else if (!(edited == opened)) {
        now = edited;
    }
}

} // namespace dialog_edits

// The values OK stores: `now` (the terminal's values at OK, in the dialog's
// terms) with each value the user changed since `opened` taken from `edited`.
template <class Values>
Values TakeEdits(const Values& opened, const Values& edited, Values now)
{
    const auto o = Values::Fields(opened);
    const auto e = Values::Fields(edited);
    auto n = Values::Fields(now);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (dialog_edits::Take(std::get<I>(o), std::get<I>(e), std::get<I>(n)), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(n)>>{});
    return now;
}

} // namespace mv
