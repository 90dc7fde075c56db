#pragma once

#include <QString>
#include <QUrl>

#include "engine/OutsideHosts.h"

// The addresses, patterns and log texts of an article collection run.
namespace CollectTexts {

inline QString SearchHost() {
    return OutsideHosts::kSosoBlogSearch;
}

// The result-page address; "[pgindex]" stands for the page number.
inline QString PageTemplate(const QString& encodedKeyword) {
    return "http://" + SearchHost() + "/qz.q?w=" + encodedKeyword +
           "&sc=qz&ty=diary&sd=4&st=r&cid=&op=blog.diary&pid=qz.s.res&pg=[pgindex]";
}

// The patterns are linear in the page (see engine/Pattern.h). Patterns B and C read one line
// each.

// Pattern A: the result block of a result page.
inline QString BlockPattern() {
    return "<h2 class=\"hold\">以下为本次搜索结果</h2>(*COMMIT)"
           "((?:[^<]++|<(?!div id=\"page\"><div class=\"pg\">))*+)"
           "<div id=\"page\"><div class=\"pg\">";
}
// Pattern B: an article link; group 1 is its path on the search host.
inline QString ItemPattern() {
    return "onmouseover=\"DelaypreView\\(event,'view[^'\\v]*+','view_content[^'\\v]*+','"
           "([^'\\v]*+)',(?:[^)o\\v]++|\\)(?!;\"><img)|o(?!nmouseover=))*+\\);\"><img";
}
// Pattern C: an article title, as HTML.
inline QString TitlePattern() {
    return QString("<h4><b><a href=\"http://\\Q") + OutsideHosts::kQzoneUser +
           "\\E/[^\"\\v]*+\" target=\"_blank\">"
           "((?:[^<\\v]++|<(?!/a></b><span><a|h4><b><a href=))*+)</a></b><span><a";
}
inline QString LinkTemplate() {
    return "http://" + SearchHost() + "[url]";
}
inline QString ContentPattern() {
    return "(.*)";
}

// Texts whose presence marks a page that carries affiliate links of others.
inline QStringList AffiliateSignatures() {
    return {OutsideHosts::kClickRedirect, QString(OutsideHosts::kAdCode) + "/cpscode.php",
            QString(OutsideHosts::kShoppingChannel) + "/channel/channelCode.htm"};
}

inline constexpr char kEntrySeparator[] = "|**|";
inline constexpr char kFieldSeparator[] = "|$|";

// An article address that a result page may name: plain http on the search host itself, no
// user part (a path beginning with "@" would lead elsewhere), no other port, no separator.
inline bool IsArticleLink(const QString& link) {
    if (link.contains(kEntrySeparator) || link.contains(kFieldSeparator)) {
        return false;
    }
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme() == "http" && url.userInfo().isEmpty() &&
           url.port() == -1 && url.host().compare(SearchHost(), Qt::CaseInsensitive) == 0;
}

// Page text with the report separators taken out, however they were nested.
inline QString WithoutSeparators(QString text) {
    while (text.contains(kEntrySeparator) || text.contains(kFieldSeparator)) {
        text.remove(kEntrySeparator).remove(kFieldSeparator);
    }
    return text;
}

inline constexpr char kChooseGroup[] = "请先选择要保存的分类！";
inline constexpr char kStarted[] = "采集任务开始...";
inline constexpr char kNothingToCollectInfo[] = "没有要采集的任务！";
inline constexpr char kNothingToCollect[] = "没有要采集的任务...";
inline constexpr char kCollecting[] = "采集文章：";
inline constexpr char kAdded[] = "文章新增（不存在）：";
inline constexpr char kUpdated[] = "文章更新（已存在）：";
inline constexpr char kListDone[] = "采集任务已经完成，正在等待处理...";
inline constexpr char kListStopped[] = "采集任务被终止...";
inline constexpr char kStopping[] = "正在停止...";
inline constexpr char kAlreadyStopped[] = "已经停止...";
inline constexpr char kContentStarted[] = "处理任务开始...";
inline constexpr char kNothingToProcessInfo[] = "没有要处理的任务！";
inline constexpr char kNothingToProcess[] = "没有要处理的任务...";
inline constexpr char kArticleMissing[] = "处理文章错误(文章可能不存在)，编号：";
inline constexpr char kArticleAffiliate[] = "处理文章错误(包含淘客链接)，编号：";
inline constexpr char kArticleStored[] = "处理文章成功，编号：";
inline constexpr char kContentDone[] = "处理任务已经完成...";
inline constexpr char kContentStopped[] = "处理任务被终止...";
inline constexpr char kPageUnreachable[] = "无法连接搜索网站，结果页未能读取：";
inline constexpr char kPageError[] = "结果页无法解析：";
inline constexpr char kArticleUnreachable[] = "无法连接文章所在网站，文章留待下次处理，编号：";
inline constexpr char kArticleUnstored[] = "文章未能保存，留待下次处理，编号：";
inline constexpr char kEntryUnstored[] = "文章未能保存：";
inline constexpr char kForeignLink[] = "文章地址不在搜索网站上，已跳过，编号：";
inline constexpr char kUnstoredCount[] = "未能保存或未能连接的记录：";

}  // namespace CollectTexts
