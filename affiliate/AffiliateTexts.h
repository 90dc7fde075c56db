#pragma once

#include <QString>
#include <QUrl>
#include <array>

#include "engine/OutsideHosts.h"
#include "engine/Pattern.h"
#include "store/Products.h"

// The addresses, patterns, HTML blocks, messages and log texts of the affiliate runs: the
// log-in, the harvest of the list pages and the code fetch.
namespace AffiliateTexts {

// Every page pattern of these runs is matched with the same options.
inline constexpr int kPatternOptions =
    TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;

// ---- Addresses -------------------------------------------------------------------------------

inline QString LoginAddress() {
    return QString("http://") + OutsideHosts::kTaobaoMember + "/member/taobaoke/login.htm";
}
inline QString ProductSearchAddress() {
    return QString("http://") + OutsideHosts::kAlimama + "/spreader/search_auction.htm";
}
inline QString ShopCatalogueAddress() {
    return QString("http://") + OutsideHosts::kAlimama + "/spreader/search_sh_catalog.htm";
}
// The identifier goes into the query as it is unless it holds characters that would end the
// value or the address; those are percent-encoded.
inline QString CodePageAddress(bool shop, const QString& identifier) {
    return QString("http://") + OutsideHosts::kAlimama +
           (shop ? "/spreader/gen_shop_code.htm?pid=" : "/spreader/gen_single_code.htm?pid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(identifier, "!$'()*,;:@/?"));
}

// True when the address is a page of the affiliate host itself. The host is compared whole: an
// address that merely names it somewhere (another site's query, a sub-host of a look-alike) is
// not the affiliate platform.
inline bool IsAffiliatePage(const QString& address) {
    const QUrl url(address);
    return (url.scheme() == "http" || url.scheme() == "https") &&
           url.host().compare(OutsideHosts::kAlimama, Qt::CaseInsensitive) == 0;
}

// The page script that shows list page n.
inline QString PageChangeScript(int page) {
    return "_jsc.state.chgPage(" + QString::number(page) + ")";
}

// ---- Log-in page ----------------------------------------------------------------------------

inline constexpr char kUserNameId[] = "TPL_username";
inline constexpr char kPasswordId[] = "TPL_password";
inline constexpr char kLoginButtonId[] = "dologin";

// ---- Harvest patterns -----------------------------------------------------------------------
// The list page as the embedded browser serializes it: tag and attribute names in lower case and
// every attribute value in double quotes (class="zck_list1", target="_blank",
// color="#ff6600"). Only the quoting of simple values differs from the markup the pages were
// first read in; what each pattern takes is the same.
// Every pattern is linear in the page (see engine/Pattern.h).

inline QString BlockPattern() {
    return R"re(<div class="zck_list1">(*COMMIT)((?:[^<]++|<(?!div class="clearing"></div>))*+))re"
           R"re(<div class="clearing"></div>)re";
}

// The values taken from one product block, each the group 1 of its pattern's first match.
using TProductValues = Products::TListedValues;

struct TValuePattern {
    const char* Column;
    const char* Pattern;
    QString TProductValues::*Value;
};

inline const std::array<TValuePattern, 7>& ValuePatterns() {
    static const std::array<TValuePattern, 7> patterns = {{
        {"ADetailLink",
         R"re(<div class="bbpic"><a href="(*COMMIT)((?:[^"]++|"(?! target="_blank">))*+))re"
         R"re(" target="_blank">)re",
         &TProductValues::ADetailLink},
        {"AImageLink",
         R"re(<div class="bbpic">(*COMMIT)(?:[^<]++|<(?!img onerror=))*+)re"
         R"re(<img onerror="this.src='[^']*+'" src="((?:[^"]++|"(?!></a></div>))*+)"></a></div>)re",
         &TProductValues::AImageLink},
        // The title attribute may hold a raw ">" (the browser writes attribute values out
        // with "&" and '"' escaped only), so quoted values are skipped whole; of a title with
        // tags, the text after the last one is taken.
        {"ATitle",
         R"re(<li><a class="blue_14" (*COMMIT)(?:[^h>"]++|"[^"]*+"|h(?!ref="))*+)re"
         R"re(href="[^"]*+"(?:[^>"]++|"[^"]*+")*+>(?:[^<]*+<(?!/a>)[^>]*+>)*+([^<]*+)</a>)re"
         R"re((?:[^<]++|<(?!a class="grey_12"))*+<a class="grey_12")re",
         &TProductValues::ATitle},
        {"ATaokeCode",
         R"re(<a onclick="getSingleCode\((*COMMIT)((?:[^)]++|\)(?!;return false;"))*+))re"
         R"re(\);return false;")re",
         &TProductValues::ATaokeCode},
        {"ATuiCount", R"re(<div class="lscj">(*COMMIT)((?:[^<]++|<(?!/div>))*+)</div>)re",
         &TProductValues::ATuiCount},
        {"APrice",
         R"re(<div class="preprice">(*COMMIT)((?:[^<]++|<(?!/div></div>))*+)</div></div>)re",
         &TProductValues::APrice},
        {"AYongjin",
         R"re(<div class="yj"><font color="(*COMMIT)[^"]*+">((?:[^<]++|<(?!/font> 元</div>))*+))re"
         R"re(</font> 元</div>)re",
         &TProductValues::AYongjin},
    }};
    return patterns;
}

// ---- Code fetch patterns --------------------------------------------------------------------

inline QString SingleLinkPattern() {
    return "var urlcode = '(*COMMIT)((?:[^']++|'(?!;))*+)';";
}
inline QString ShopLinkPattern() {
    return R"re(<textarea (?:[^<>i]++|i(?!d="txt_urlcode"))*+id="txt_urlcode"[^<>]*+>(*COMMIT))re"
           R"re(((?:[^<]++|<(?!/textarea><br/>))*+)</textarea><br/>)re";
}
inline QString DescAddressPattern() {
    return R"re("apiItemDesc":"(*COMMIT)((?:[^"]++|"(?!,))*+)",)re";
}
inline QString DescPattern() {
    return "var desc='(*COMMIT)((?:[^']++|'(?!;))*+)';";
}

// ---- HTML blocks ----------------------------------------------------------------------------

inline QString SingleBlock(const QString& link, const QString& image, const QString& title,
                           const QString& price) {
    return QString(
               R"(<table cellpadding="0" cellspacing="0" bgcolor="#FFFFFF" style="width:290px;border: 1px solid #E6E6E6;"><tr><td rowspan="2" align="center"><div style="margin:5px auto; width: 80px;height:80px;"><a target="_blank" href=")") +
           link +
           R"(" style="width: 80px; margin:0px;padding:0px;height: 80px; overflow:hidden;">)"
           R"(<img style="margin:0px;border:none;" src=")" +
           image +
           R"(">)"
           R"(</a></div><div class="clearing"></div></td><td colspan="2" >)"
           R"(<a target="_blank" href=")" +
           link +
           R"(" style="height:40px;width:180px;margin:5px;line-height:20px;color:#0000FF">)" +
           title +
           R"(</a></td></tr><tr><td nowrap="nowrap" ><span style="font-weight:600;margin:5px;line-height:30px;color:#CC0000;">)" +
           price +
           R"(</span>&nbsp;</td><td nowrap="nowrap" width="100px" ><a target="_blank" href=")" +
           link +
           R"(">)"
           R"(<img name="" style="margin:0px; pandding:0px;line-height:24px;vertical-align: text-bottom;border:none;" src="http://)" +
           OutsideHosts::kAlimamaImages +
           R"(/images/tbk/cps/fgetccode_btn.gif"></a></td></tr></table>)";
}

inline QString ShopBlock(const QString& link, const QString& image, const QString& title) {
    return QString(
               R"(<TABLE style="BORDER-RIGHT: #e6e6e6 1px solid; BORDER-TOP: #e6e6e6 1px solid; BORDER-LEFT: #e6e6e6 1px solid; WIDTH: 200px; BORDER-BOTTOM: #e6e6e6 1px solid"cellSpacing=0 cellPadding=0 bgColor=#ffffff><TBODY><TR><TD align=middle><DIV style="MARGIN: 5px auto; WIDTH: 80px; HEIGHT: 80px"><A style="PADDING-RIGHT: 0px; PADDING-LEFT: 0px; PADDING-BOTTOM: 0px; MARGIN: 0px; OVERFLOW: hidden;WIDTH: 80px; PADDING-TOP: 0px; HEIGHT: 80px" href=")") +
           link +
           R"(" target=_blank><IMG style="BORDER-RIGHT: medium none; BORDER-TOP: medium none; MARGIN: 0px;)"
           R"(BORDER-LEFT: medium none; WIDTH: 80px; HEIGHT: 80px"; BORDER-BOTTOM: medium none" src=")" +
           image +
           R"("></A></DIV>)"
           R"(<DIV class=clearing></DIV></TD></TR>)"
           R"(<TR>)"
           R"(<TD style="HEIGHT: 40px"><A style="PADDING-LEFT: 5px; MARGIN: 5px; COLOR: #0000ff; LINE-HEIGHT: 20px" href=")" +
           link + R"(" target=_blank>)" + title +
           R"(</A></TD></TR>)"
           R"(<TR>)"
           R"(<TD style="PADDING-RIGHT: 0px; PADDING-LEFT: 0px; PADDING-BOTTOM: 8px; LINE-HEIGHT: 22px; PADDING-TOP: 0px" align=middle><A style="FLOAT: none" href=")" +
           link +
           R"(" target=_blank>)"
           R"(<IMG style="BORDER-RIGHT: medium none; BORDER-TOP: medium none; FLOAT: none; BORDER-LEFT: medium none; BORDER-BOTTOM: medium none")"
           R"(src="http://)" +
           OutsideHosts::kAlimamaImages +
           R"(/images/tbk/cps/fgetccode_btn.gif" align=middle name=""></A></TD></TR></TBODY></TABLE>)";
}

// An item page or its description as a list page or an item page may name it: only Taobao's
// own hosts, over http or https. Page text never sends a worker anywhere else.
inline bool IsTaobaoAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString host = url.host().toLower();
    const bool web = url.scheme() == "http" || url.scheme() == "https";
    const bool taobao = host == "taobao.com" || host.endsWith(".taobao.com") ||
                        host.endsWith(".taobaocdn.com") || host.endsWith(".tmall.com");
    return url.isValid() && web && url.userInfo().isEmpty() && taobao;
}

// An affiliate link as a code page may name it: a web address that cannot leave the attribute
// it is written into in the HTML blocks. Anything else counts as no link.
inline bool IsUsableLink(const QString& link) {
    if (!link.startsWith("http://", Qt::CaseInsensitive) &&
        !link.startsWith("https://", Qt::CaseInsensitive)) {
        return false;
    }
    for (const QChar c : link) {
        if (c.isSpace() || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
            c.unicode() < 0x20) {
            return false;
        }
    }
    return QUrl(link, QUrl::StrictMode).isValid();
}

// ---- Stored values ---------------------------------------------------------------------------

// Stored links and blocks have never held this text; it is taken out of the values they are
// made of, however it was nested.
inline constexpr char kSeparator[] = "|$|";
inline QString WithoutSeparator(QString text) {
    while (text.contains(kSeparator)) {
        text.remove(kSeparator);
    }
    return text;
}

// ---- Messages and log lines -----------------------------------------------------------------

// Log-in
inline constexpr char kFillInLogin[] = "请先填写您填写的淘宝用户名和密码!";
inline constexpr char kGoToLoginPage[] = "请先转到登陆页：";
inline constexpr char kLoggingIn[] = "正在登陆请稍后...";
inline constexpr char kLoginRedirecting[] = "登录成功，正在转向...";
inline constexpr char kLoginDoneLog[] =
    "登录成功，请转到商品或者店铺的列表页面，然后点击开始分析处理...";
inline constexpr char kLoginDoneInfo[] =
    "登录成功，请转到商品或者店铺的列表页面，然后点击开始分析处理!";
inline constexpr char kLoginFailedLog[] = "登录失败，请检查用户名密码是否正确...";
inline constexpr char kLoginFailedInfo[] = "登录失败，请检查用户名密码是否正确!";

// Harvest
inline constexpr char kChooseGroup[] = "请先选择要保存的分组！";
inline constexpr char kOpenListFirst[] = "请先打开淘客推广商品列表或者店铺列表！";
inline constexpr char kHarvestStarted[] = "开始分析淘客代码...";
inline constexpr char kHarvestStoppedInfo[] = "分析任务终止！";
inline constexpr char kHarvestStopped[] = "分析任务终止...";
inline constexpr char kStopping[] = "正在停止...";
inline constexpr char kGoToPage[] = "转到第 ";
inline constexpr char kGoToPageEnd[] = " 页...";
inline constexpr char kAnalysingList[] = "开始分析地址列表...";
inline constexpr char kAddingProduct[] = "添加新商品：";
inline constexpr char kProductExists[] = "商品：";
inline constexpr char kProductExistsEnd[] = " 已经存在，更新...";
inline constexpr char kListDone[] = "分析地址列表完毕，正在准备获取淘客代码...";
inline constexpr char kNothingToAnalyse[] = "没有可以分析的任务！";
inline constexpr char kPageUnreadable[] = "列表页无法解析：第 ";
inline constexpr char kPageUnreadableEnd[] = " 页";

// Code fetch
inline constexpr char kCodesStarted[] = "开始处理淘客代码...";
inline constexpr char kCodeError[] = "处理淘客代码出错：";
inline constexpr char kCodeSucceeded[] = "处理淘客代码成功：";
inline constexpr char kCodeFailed[] = "处理淘客代码失败：";
inline constexpr char kCodeUnstored[] = "商品未能保存，留待下次处理：";
inline constexpr char kCodesDone[] = "处理淘客代码已经完成...";
inline constexpr char kCodesStopped[] = "处理淘客代码被终止...";

}  // namespace AffiliateTexts
