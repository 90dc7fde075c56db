#pragma once

#include <QString>
#include <QStringList>

// Code format rules: HTML templates whose placeholders ("|ATitle|", "|ATaokeLink|", ... and
// their numbered forms) take product values slot by slot. Plain functions, any thread.
namespace CodeTemplate {

// One product's values as the placeholders take them.
struct TProduct {
    QString Title;
    QString TaokeLink;
    QString ImageLink;
    QString HtmlContent;
    QString Price;
};

// The eighteen product placeholders in the order they are filled.
const QStringList& ProductPlaceholders();
inline constexpr char kArticleContent[] = "|AticleContent|";

// Fills the first occurrence (any letter case) of each product placeholder, in order.
QString FillProductSlots(const QString& text, const TProduct& product, const QString& detail);
// Removes every occurrence of each product placeholder; "|AticleContent|" stays.
QString RemoveProductSlots(const QString& text);
// A template filled for each product in turn.
QString Expand(const QString& text, const QList<TProduct>& products, const QStringList& details);

}  // namespace CodeTemplate
