#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
}  // namespace httplib

class SitesServer;

// What the two blog stand-ins share: their log-in sessions and the posts each account received,
// the decoding of their form bodies, and the page that lists an account's posts. The store is
// used from the server's threads under its own lock.
namespace BlogPages {

struct TPost {
    std::string Title;  // as received, decoded once
    std::string Body;
};

class TBlogStore {
  public:
    // A new session of the user; the key goes out in a cookie.
    std::string NewSession(const std::string& user, const std::string& prefix);
    // The user of a session, "" when the key is unknown.
    std::string UserOf(const std::string& session) const;
    void AddPost(const std::string& user, TPost post);
    std::vector<TPost> Posts(const std::string& user) const;

  private:
    mutable std::mutex m_lock;
    int m_counter = 0;
    std::map<std::string, std::string> m_sessions;
    std::map<std::string, std::vector<TPost>> m_posts;
};

// A form's text decoded the standard way: "+" as a blank, "%XX" sequences as bytes.
std::string PercentDecode(const std::string& text);
// The fields of a body "a=1&b=2" in their order, names and values decoded the standard way, as
// a web server reads a form.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body);
// The first field of that name, "" when absent.
std::string Field(const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::string& name);

std::string GbkToUtf8(const std::string& bytes);
std::string Md5Hex(const std::string& bytes);

// A cookie of the request's Cookie headers, "" when it is not there.
std::string CookieValue(const httplib::Request& request, const std::string& name);

// A whole-number setting of the server; the fallback when it is missing or not a number.
int IntSetting(const SitesServer& server, const std::string& key, int fallback);
// Waits "blog.delayms" before an answer (both blogs; the benchmark's answer time).
void Delay(SitesServer& server);

// The page of one account: its posts, newest last, titles escaped and bodies as HTML (scripts
// are not run: the page forbids them).
std::string AccountPage(const std::string& service, const std::string& user,
                        const std::vector<TPost>& posts);
// The header that keeps scripts of posted bodies from running in a browser.
inline constexpr char kNoScripts[] = "script-src 'none'";

// The demo accounts of the two stand-ins (the demo data files them under its group), and the
// password that neither accepts.
inline constexpr char kNetEaseDemoUser[] = "demo163";
inline constexpr char kSinaDemoUser[] = "demosina";
inline constexpr char kDemoPassword[] = "pw-2010-demo";
inline constexpr char kWrongPassword[] = "wrong";

}  // namespace BlogPages
