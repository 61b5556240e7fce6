// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace zelvora {

// Where a paged read of a list starts: its top or bottom, or after or before a row already read.
enum class ReadFrom { Top, Bottom, After, Before };

// A run of rows of a list read a page at a time: from `from` (anchor being the row read already, for After and
// Before), skipping `skip` rows on the way; limit rows at most, always in list order.
template<typename Row> struct RowWindow
{
    ReadFrom from = ReadFrom::Top;
    Row anchor {};
    qint64 skip = 0;
    qint64 limit = 0;
};

} // namespace zelvora
