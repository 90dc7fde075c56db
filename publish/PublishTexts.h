#pragma once

#include <QString>
#include <QStringList>

#include "engine/OutsideHosts.h"

// The addresses, form values, success marks, report words and log texts of a publishing run.
namespace PublishTexts {

// Blog types of an account, and the service names the reports carry.
inline constexpr int kNetEase = 0;
inline constexpr int kSina = 1;
inline constexpr char kNetEaseName[] = "网易博客";
inline constexpr char kSinaName[] = "新浪博客";

// The rewriting steps a post's build reports, and what joins a post's title to the reason its
// posting mark was not stored.
inline constexpr char kTextLinks[] = "wzl";
inline constexpr char kSimilarWords[] = "xjc";
inline constexpr char kFieldSeparator[] = "|*|";

// The libraries' keys in the settings, their line break and their entries' separator.
inline constexpr char kTextLinkLibrary[] = "WZLK";
inline constexpr char kSimilarWordLibrary[] = "XJCK";
inline constexpr char kLibraryLineBreak[] = "\r\n";
inline constexpr char kLibrarySeparator[] = "|*|";

// The publisher's home page, which the built-in links of Sina posts name, and their words.
inline QString HomePage() {
    return QString("http://") + OutsideHosts::kPublisher + "/";
}
inline QStringList BuiltInLinkWords() {
    return {"博客", "营销", "专家", "软件"};
}

// NetEase blog.
inline QString NetEaseHost() {
    return OutsideHosts::kNetEaseBlog;
}
inline QString NetEaseUserHost(const QString& user) {
    return user + "." + NetEaseHost();
}
inline QString NetEaseLoginAddress() {
    return "http://" + NetEaseHost() + "/dwr/call/plaincall/UserBean.checkPassportVN.dwr";
}
inline QString NetEaseLoginReferer() {
    return "http://" + NetEaseHost() + "/pub/services/outlogin.html";
}
inline QString NetEasePostAddress(const QString& user) {
    return "http://" + NetEaseUserHost(user) + "/editBlog.do?p=1&n=1&c=0&autoid=-1";
}
inline constexpr char kScriptSessionPrefix[] = "9A1E07C3B5D2F4860E7A3C91D4B2F605";
inline constexpr char kLoginCallback[] = "dwr.engine._remoteHandleCallback(";
inline constexpr char kCallbackEnd[] = ");";
// A log-in answer's callback arguments are longer than this when the log-in went through.
inline constexpr int kLoginArgumentsAtMost = 80;
inline constexpr char kPostClass[] = "zby_232163355411176161416802456311323539220892700641325";

// Sina blog.
inline QString SinaLoginHost() {
    return OutsideHosts::kSinaLogin;
}
inline QString SinaBlogHost() {
    return OutsideHosts::kSinaBlog;
}
inline QString SinaControlHost() {
    return OutsideHosts::kSinaBlogControl;
}
inline QString SinaDomain() {
    return OutsideHosts::kSinaDomain;
}
inline QString SinaLoginAddress() {
    return "http://" + SinaLoginHost();
}
inline QString SinaAccountPage(const QString& user) {
    return "http://" + SinaBlogHost() + "/" + user;
}
inline QString SinaAddArticleAddress() {
    return "http://" + SinaControlHost() + "/admin/article/article_add.php";
}
inline QString SinaPostReferer() {
    return SinaAddArticleAddress() + "?index";
}
inline QString SinaPostAddress() {
    return "http://" + SinaControlHost() + "/admin/article/article_post.php";
}
inline constexpr char kSinaLoggedIn[] = "location.replace(\"/\")";
inline constexpr char kSetCookie[] = "Set-Cookie:";
inline constexpr char kRememberedName[] = "cREMloginname=";
// What comes off a Set-Cookie line, in this order, letter case ignored.
inline QStringList SinaCookieAttributes() {
    const QString d = SinaDomain();
    return {kSetCookie, "domain=" + d + ";path=/;", "path=/; domain=." + d,
            "path=/;domain=." + d + ";Httponly", "path=/;domain=." + d};
}
inline constexpr char kTokenMark[] = "name=\"vtoken\" value=\"";
inline constexpr char kTokenEnd[] = "\"/>";
inline constexpr char kSinaSaved[] = "B06001";
inline constexpr char kSinaSortId[] = "117";

// The run's log lines.
inline constexpr char kChooseGroup[] = "请选择淘客分组！";
inline constexpr char kChooseRule[] = "请选择代码格式规则！";
// What the user does next, after a message that would leave them stuck.
inline constexpr char kHowToAddRule[] = "（规则在“淘客代码格式规则”页，右键“添加规则”。）";
inline constexpr char kHowToAddAccount[] =
    "该分组没有启用的博客帐号：请在“基本设置”的“博客帐号列表”里为该分组添加帐号并勾选激活。";
inline constexpr char kStarted[] = "发布任务开始...";
inline constexpr char kNothingToPostInfo[] = "没有要发布的任务！";
inline constexpr char kNothingToPost[] = "没有要发布的任务...";
inline constexpr char kStopping[] = "正在终止发布文章，请稍后...";
inline constexpr char kDone[] = "发布任务已经完成...";
inline constexpr char kStopped[] = "发布任务被终止...";
inline constexpr char kUser[] = "用户：";
inline constexpr char kPosted[] = "成功发布文章：";
inline constexpr char kPostFailed[] = "发布文章失败：";
// A post went in but its posting mark could not be stored: its claim stays, so it is listed
// with the unknown outcomes and never posted again by itself; the account stops.
inline constexpr char kUnmarkedLine[] = "发布记录未能保存（不会自动重发），该帐号停止发布：";
// A claim could not be written: no post goes out and the account stops.
inline constexpr char kUnclaimedLine[] = "发布记录无法写入，该帐号停止发布：";
inline constexpr char kUnknownLine[] = "发布结果未知（不会自动重发，请在“结果未知”中确认）：";
inline constexpr char kClaimedElsewhere[] = "文章已由其他发布任务认领，跳过：";
inline constexpr char kTextMissing[] = "文章内容缺失，跳过：";
inline constexpr char kUnknownCount[] = "结果未知：";
inline constexpr char kUnrecordedCount[] = "未能记录：";
inline constexpr char kNotWritable[] = "数据库无法写入，发布任务未开始：";
// Why a post failed or is unknown, for the history.
inline constexpr char kNotOwnHost[] = "发布地址不在该帐号的博客上";
inline constexpr char kRefusedByBlog[] = "博客没有接受这篇文章";
inline constexpr char kNotReached[] = "无法连接博客";
inline constexpr char kNoWholeAnswer[] = "没有收到完整的回答";
inline constexpr char kAnswerElsewhere[] = "回答来自转向后的其他页面";
inline constexpr char kServerError[] = "博客服务器出错";
inline constexpr char kRewritten[] = "文章相近词替换：";
inline constexpr char kLinked[] = "文章文字链：";
inline constexpr char kLoggedIn[] = "登录成功...";
inline constexpr char kLoginFailed[] = "登录失败...";
inline constexpr char kBlogUnreachable[] = "无法连接博客，未能登录...";
inline constexpr char kLoggingIn[] = "开始登录...";
inline constexpr char kWaiting[] = "等待 ";
inline constexpr char kWaitingEnd[] = " 秒开始发布...";

}  // namespace PublishTexts
