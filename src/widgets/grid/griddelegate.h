// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zelvora {

// Paints a grid's text cells as the style paints them (background, alternate rows, selection, the focus frame,
// long texts cut with an ellipsis), but lays each text out once and keeps it for the next paint: the style's
// own cell painting lays every text out twice on every paint, most of what showing a grid costs. Cells with a
// picture, a check box or several lines are left to QStyledItemDelegate.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // At most this many laid-out texts are kept; the next one empties the store.
    static constexpr int KeptTexts = 4096;

private:
    struct Laid
    {
        QFont font;
        QStaticText text;
    };
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QHash<QString, Laid> m_laid;
};

} // namespace zelvora
