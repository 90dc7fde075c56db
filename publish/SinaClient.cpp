/*
 * Builds Sina blog forms and drives the log-in, the token fetch and the post on one THTTPtask.
 * That task's header fields, cookie text and response carry state from call to call. The calls
 * must come in order: Login stores the cookies from the Set-Cookie lines, FetchToken reads the
 * vtoken from the add-article page using them, and Post sends the form with that token. Post sorts
 * the answer into Posted, Refused or Unknown, and tries a second time only when a repeat cannot
 * double a saved post.
 */
#include "publish/SinaClient.h"

#include "engine/HTTPtask.h"
#include "publish/PublishTexts.h"

namespace SinaClient {

namespace {

// A form list that leaves out every name given an empty value.
class TForm {
  public:
    TForm& Set(const QString& name, const QString& value) {
        // An empty value drops the field; for example, an empty token sends no vtoken line at all.
        if (!value.isEmpty()) {
            m_lines << name + "=" + value;
        }
        return *this;
    }
    QStringList Lines() const { return m_lines; }

  private:
    QStringList m_lines;
};

}  // namespace

QStringList LoginForm(const QString& user, const QString& password) {
    return TForm().Set("loginname", user).Set("passcode", password).Set("act", "1").Lines();
}

QStringList PostForm(const QString& token, const QString& title, const QString& body,
                     const QTime& localTime) {
    // The time field carries only the local hours, minutes and seconds, such as 14:05:09.
    return TForm()
        .Set("is_album", "0")
        .Set("vtoken", token)
        .Set("is_media", "0")
        .Set("blog_title", title)
        .Set("time", localTime.toString("HH:mm:ss"))
        .Set("blog_body", body)
        .Set("blog_class", "0")
        .Set("x_cms_flag", "1")
        .Set("sina_sort_id", PublishTexts::kSinaSortId)
        .Set("is2bbs", "1")
        .Set("join_circle", "1")
        .Lines();
}

bool LoginSucceeded(const QString& response) {
    return response.contains(QLatin1String(PublishTexts::kSinaLoggedIn));
}

QString GatherCookies(const QStringList& headerLines) {
    QString cookies;
    for (const QString& line : headerLines) {
        // Lines without Set-Cookie are skipped, and so is the remembered-name cookie.
        if (!line.contains(QLatin1String(PublishTexts::kSetCookie)) ||
            line.contains(QLatin1String(PublishTexts::kRememberedName))) {
            continue;
        }
        QString cookie = line;
        for (const QString& attribute : PublishTexts::SinaCookieAttributes()) {
            // Attributes are removed in their listed order, ignoring case. The cookies are then
            // joined with no separator added.
            cookie.remove(attribute, Qt::CaseInsensitive);
        }
        cookies += cookie;
    }
    return cookies;
}

QString TokenIn(const QString& page) {
    const QString mark = PublishTexts::kTokenMark;
    // The mark is found ignoring case, but its end is matched exactly; if either is missing, the
    // token is empty.
    const qsizetype at = page.indexOf(mark, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return {};
    }
    const QStringView rest = QStringView(page).mid(at + mark.size());
    const qsizetype end = rest.indexOf(QLatin1String(PublishTexts::kTokenEnd));
    return end < 0 ? QString() : rest.left(end).toString();
}

bool Login(THTTPtask& task, const QString& user, const QString& password) {
    QStringList form = LoginForm(user, password);
    task.HostHeader = PublishTexts::SinaLoginHost();
    task.Referer = PublishTexts::SinaLoginAddress();
    // Old cookies are cleared first, so a failed log-in leaves the task with none.
    task.CookieText.clear();
    task.GbkForm = false;
    task.RawForm = false;
    task.HttpPost(PublishTexts::SinaLoginAddress(), form);
    if (!LoginSucceeded(task.Response)) {
        return false;
    }
    // Cookies are kept only after the success mark is seen.
    task.CookieText = GatherCookies(task.ResponseHeaders);
    return true;
}

QString FetchToken(THTTPtask& task, const QString& user) {
    task.Referer = PublishTexts::SinaAccountPage(user);
    task.HostHeader = PublishTexts::SinaControlHost();
    // This request relies on the cookies that Login stored.
    task.HttpGet(PublishTexts::SinaAddArticleAddress());
    return TokenIn(task.Response);
}

TPostOutcome Post(THTTPtask& task, const QString& token, const QString& title,
                  const QString& body) {
    using TKind = TPostOutcome::TKind;
    task.HostHeader = PublishTexts::SinaControlHost();
    task.Referer = PublishTexts::SinaPostReferer();
    // Every path leaves the loop and reaches the reset below, so RawForm is on only for the post.
    task.RawForm = true;
    TPostOutcome outcome{TKind::Refused, PublishTexts::kRefusedByBlog};
    // The second attempt carries the time of its own sending.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The form is rebuilt for each attempt.
        QStringList form = PostForm(token, title, body, QTime::currentTime());
        task.HttpPost(PublishTexts::SinaPostAddress(), form);
        // A failed request is judged by what did arrive; the saved mark found in either text
        // counts as posted.
        const QString& answer = task.LastOk ? task.Response : task.Arrived;
        if (answer.contains(QLatin1String(PublishTexts::kSinaSaved))) {
            outcome = {TKind::Posted, {}};
            break;
        }
        if (task.LastNotSent) {
            outcome = {TKind::Refused, PublishTexts::kNotReached};
            // After two unsent attempts, the result is Refused with kNotReached.
            continue;  // nothing went out: the second attempt is safe
        }
        // Only the blog's own whole answer without the mark is a refusal that may be tried
        // again; a server error, a redirect or a cut answer may hide a saved post.
        if (!task.LastWhole || task.LastRedirected || task.LastStatus >= 500) {
            // The first cause wins: a cut answer, then a redirect, then a server error.
            outcome = {TKind::Unknown, !task.LastWhole       ? PublishTexts::kNoWholeAnswer
                                       : task.LastRedirected ? PublishTexts::kAnswerElsewhere
                                                             : PublishTexts::kServerError};
            break;
        }
        // A whole refusal loops once more. For example, a refusal and then a saved answer gives
        // Posted, while two refusals give Refused with kRefusedByBlog.
        outcome = {TKind::Refused, PublishTexts::kRefusedByBlog};
    }
    task.RawForm = false;
    return outcome;
}

}  // namespace SinaClient
