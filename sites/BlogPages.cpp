#include "sites/BlogPages.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringDecoder>

#include "sites/SitesServer.h"

namespace BlogPages {

namespace {

// Returns -1 for anything that is not a hex digit; PercentDecode only decodes a "%" when both
// following characters give 0 or more.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Always yields at least one piece: "" gives {""} and "a&" gives {"a", ""}, so an empty form body
// still turns into one field with an empty name.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        pieces.push_back(text.substr(start, at - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Relies on Qt's HTML escaping of characters such as <, > and &, so titles and user names appear
// as text on the account page.
std::string Escape(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

}  // namespace

// The counter goes up under the lock, so two sessions of the same user get distinct keys: user "a"
// with counter 1 gives prefix + hex of "a#1", that is prefix + "612331". No shown code removes
// sessions, so earlier keys keep working.
std::string TBlogStore::NewSession(const std::string& user, const std::string& prefix) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string key =
        prefix +
        QByteArray::fromStdString(user + "#" + std::to_string(++m_counter)).toHex().toStdString();
    m_sessions[key] = user;
    return key;
}

std::string TBlogStore::UserOf(const std::string& session) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_sessions.find(session);
    return it == m_sessions.end() ? std::string() : it->second;
}

// Posts are appended in arrival order, which is what puts the newest post last on the account
// page.
void TBlogStore::AddPost(const std::string& user, TPost post) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_posts[user].push_back(std::move(post));
}

// Hands back a copy made under the lock, so the caller can read it while other threads keep
// posting.
std::vector<TPost> TBlogStore::Posts(const std::string& user) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_posts.find(user);
    return it == m_posts.end() ? std::vector<TPost>() : it->second;
}

// "a+b%21" decodes to "a b!". A "%" without two hex digits after it, such as "%zz" or a trailing
// "%4", is kept as it stands.
std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A piece with no '=' becomes a name with an empty value. Repeated names are all kept in body
// order, and Field then picks the first one.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string& piece : Split(body, '&')) {
        const size_t equals = piece.find('=');
        if (equals == std::string::npos) {
            fields.emplace_back(PercentDecode(piece), std::string());
        } else {
            fields.emplace_back(PercentDecode(piece.substr(0, equals)),
                                PercentDecode(piece.substr(equals + 1)));
        }
    }
    return fields;
}

std::string Field(const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::string& name) {
    for (const auto& [n, v] : fields) {
        if (n == name) {
            return v;
        }
    }
    return {};
}

// resetState clears any half-read multibyte sequence left over from the previous call on this
// thread, so one body's tail cannot spill into the next.
std::string GbkToUtf8(const std::string& bytes) {
    // Opening the converter costs more than a post's conversion: one per thread, reset each use.
    thread_local QStringDecoder gbk("GBK");
    gbk.resetState();
    const QString text =
        gbk.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

std::string Md5Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Every Cookie header is searched, and the first "name=" found after the leading blanks are
// trimmed wins. Trailing blanks are cut from the value; a value made only of blanks comes back
// empty, because npos + 1 wraps to 0.
std::string CookieValue(const httplib::Request& request, const std::string& name) {
    const size_t count = request.get_header_value_count("Cookie");
    for (size_t i = 0; i < count; ++i) {
        for (std::string piece : Split(request.get_header_value("Cookie", i), ';')) {
            const size_t start = piece.find_first_not_of(' ');
            piece = start == std::string::npos ? std::string() : piece.substr(start);
            if (piece.compare(0, name.size() + 1, name + "=") == 0) {
                std::string value = piece.substr(name.size() + 1);
                value.erase(value.find_last_not_of(' ') + 1);
                return value;
            }
        }
    }
    return {};
}

// std::stoi takes a leading number, so "12ms" gives 12. Text with no number, or a number out of
// int range, throws, and then the fallback is returned.
int IntSetting(const SitesServer& server, const std::string& key, int fallback) {
    try {
        return std::stoi(server.Setting(key, std::to_string(fallback)));
    } catch (...) {
        return fallback;
    }
}

// A zero, negative or unreadable setting means no wait at all.
void Delay(SitesServer& server) {
    if (const int ms = IntSetting(server, "blog.delayms", 0); ms > 0) {
        server.WaitWhileRunning(ms);
    }
}

// Posts get the ids post1, post2 and so on in stored order. Bodies go in as HTML, unescaped.
std::string AccountPage(const std::string& service, const std::string& user,
                        const std::vector<TPost>& posts) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Escape(user) + " - " +
        service +
        "</title><style>body{font-family:sans-serif;margin:24px}"
        ".post{border-bottom:1px solid #ccc;padding:12px 0}</style></head><body><h1>" +
        Escape(user) + " 的博客</h1><p class=\"count\">共 " + std::to_string(posts.size()) +
        " 篇文章</p>\n";
    int n = 0;
    for (const TPost& post : posts) {
        html += "<div class=\"post\" id=\"post" + std::to_string(++n) + "\"><h2 class=\"title\">" +
                Escape(post.Title) + "</h2><div class=\"body\">" + post.Body + "</div></div>\n";
    }
    return html + "</body></html>";
}

}  // namespace BlogPages
