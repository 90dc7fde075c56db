#pragma once

#include <QString>
#include <functional>

class TBrowserPage;
class TWindow;

// The affiliate log-in in the browser tab: fills the Taobao log-in form of the shown page,
// presses its button, waits, and judges by the browser's address whether the affiliate host
// took the account; then opens the product or shop search page and remembers or forgets the
// account. The logged-in state lives only in the browser's cookies. Window thread only.
class TAffiliateLogin {
  public:
    struct TInputs {
        QString User;
        QString Password;
        bool Remember = true;
        bool Shops = false;  // promotion type "推广店铺"
    };

    TAffiliateLogin(TWindow& window, TBrowserPage& browser)
        : m_window(window), m_browser(browser) {}

    // The bound of the navigation to the search page, and of the wait for a ready document.
    int NavigateLimitMs = 50000;
    // The log-in button's state: disabled while a log-in waits.
    std::function<void(bool enabled)> EnableLoginButton;

    // True when the browser ended on the affiliate host.
    bool Login(const TInputs& inputs);

  private:
    void Enable(bool enabled) {
        if (EnableLoginButton) {
            EnableLoginButton(enabled);
        }
    }

    TWindow& m_window;
    TBrowserPage& m_browser;
};
