#include "publish/NetEaseClient.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

#include "engine/HTTPtask.h"
#include "publish/PublishTexts.h"
#include "store/TextFunctions.h"

namespace NetEaseClient {

namespace {

constexpr qint64 kEightHoursMs = 8LL * 3600 * 1000;

// A user name that would make the blog host's address lead elsewhere ("x.com/?", "a@b") gets
// no request at all.
bool IsOwnHost(const QString& address, const QString& host) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.userInfo().isEmpty() && url.port() == -1 &&
           url.host() == host.toLower();
}

}  // namespace

QString PasswordDigest(const QString& password) {
    QByteArray ascii;
    for (const char32_t c : password.toUcs4()) {
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex());
}

QString ScriptSessionId() {
    return PublishTexts::kScriptSessionPrefix +
           QString::number(QRandomGenerator::global()->bounded(100, 900));
}

QStringList LoginForm(const QString& user, const QString& password, const QString& sessionId) {
    return {"callCount=1",
            "page=/",
            "scriptSessionId=" + sessionId,
            "c0-scriptName=UserBean",
            "c0-methodName=checkPassportVN",
            "c0-id=0",
            "c0-param0=string:" + user,
            "c0-param1=string:" + PasswordDigest(password),
            "c0-param2=boolean:false",
            "c0-param3=number:0",
            "c0-param4=boolean:false",
            "c0-param5=boolean:false",
            "c0-param6=boolean:false",
            "batchId=2"};
}

bool LoginSucceeded(const QString& response) {
    const QString marker = PublishTexts::kLoginCallback;
    const qsizetype at = response.indexOf(marker);
    if (response.isEmpty() || at < 0) {
        return false;
    }
    const QStringView rest = QStringView(response).mid(at + marker.size());
    const qsizetype end = rest.indexOf(QLatin1String(PublishTexts::kCallbackEnd));
    return end > PublishTexts::kLoginArgumentsAtMost;
}

qint64 PublishTime(const QDateTime& localTime) {
    // The local wall-clock time read as if it were UTC, less the eight hours of UTC+8.
    const QDateTime wall(localTime.date(), localTime.time(), QTimeZone::utc());
    return wall.toMSecsSinceEpoch() - kEightHoursMs;
}

QStringList PostForm(const QString& title, const QString& body, qint64 publishTime) {
    // The title is a field of its own, whatever it holds; the empty field before it makes the
    // "&&title=" the blog reads.
    const QString rest =
        "cls=" + QString(PublishTexts::kPostClass) +
        "&allowview=-100&tag=&trackbackurl=&abstract=&openMore=0&bid=&oldtitle=&refurl="
        "&origPublishState=1&origValidState=0&origAccess=-100&origTags=&origClassId=-1&clsName="
        "&absGen=&absSysGen=1&processedTag=&permalink=&circleIds=&commentCount=0&publishTime=" +
        QString::number(publishTime) + "&embedPhotoIds=";
    return QStringList{"HEContent=" + body, "", "title=" + title} + SplitText(rest, "&");
}

bool PostSucceeded(bool requestOk, const QString& response) {
    // A request cut off or refused leaves no answer either: that is no post.
    return requestOk && response.trimmed().isEmpty();
}

bool Login(THTTPtask& task, const QString& user, const QString& password) {
    QStringList form = LoginForm(user, password, ScriptSessionId());
    task.HostHeader = PublishTexts::NetEaseHost();
    task.Referer = PublishTexts::NetEaseLoginReferer();
    task.CookieText.clear();
    task.GbkForm = false;
    task.RawForm = false;
    task.HttpPost(PublishTexts::NetEaseLoginAddress(), form);
    return LoginSucceeded(task.Response);
}

TPostOutcome Post(THTTPtask& task, const QString& user, const QString& title, const QString& body) {
    using TKind = TPostOutcome::TKind;
    const QString address = PublishTexts::NetEasePostAddress(user);
    if (!IsOwnHost(address, PublishTexts::NetEaseUserHost(user))) {
        return {TKind::Refused, PublishTexts::kNotOwnHost};
    }
    QStringList form = PostForm(title, body, PublishTime(QDateTime::currentDateTime()));
    task.GbkForm = true;
    task.HostHeader = PublishTexts::NetEaseUserHost(user);
    task.HttpPost(address, form);
    task.GbkForm = false;
    if (task.LastNotSent) {
        return {TKind::Refused, PublishTexts::kNotReached};
    }
    if (task.LastRedirected) {
        // The answer is another page's: what became of the post is not known.
        return {TKind::Unknown, PublishTexts::kAnswerElsewhere};
    }
    if (PostSucceeded(task.LastOk, task.Response)) {
        return {TKind::Posted, {}};
    }
    // A server error may come after the post went in; any other whole answer refuses it.
    if (task.LastWhole && task.LastStatus < 500) {
        return {TKind::Refused, PublishTexts::kRefusedByBlog};
    }
    return {TKind::Unknown,
            task.LastWhole ? PublishTexts::kServerError : PublishTexts::kNoWholeAnswer};
}

}  // namespace NetEaseClient
