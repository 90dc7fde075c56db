/*
 * Logs the browser tab into the affiliate platform. It checks that user name and password are not
 * blank, fills the shown page's form, presses its button and waits. The log-in counts as accepted
 * only when the browser's address ends on the affiliate host. It then opens the shop or product
 * search page and saves or clears the remembered account.
 */
#include "affiliate/AffiliateLogin.h"

#include "affiliate/AffiliateTexts.h"
#include "affiliate/BrowserPage.h"
#include "engine/Window.h"
#include "store/RememberLogin.h"

using namespace AffiliateTexts;

bool TAffiliateLogin::Login(const TInputs& inputs) {
    try {
        // Trimmed first, so a field holding only blanks counts as empty.
        if (inputs.User.trimmed().isEmpty() || inputs.Password.trimmed().isEmpty()) {
            m_window.ShowInfo(kFillInLogin);
            return false;
        }
        // Each element is filled as soon as it is found; the first one missing ends the log-in.
        const std::pair<const char*, const QString*> fields[] = {
            {kUserNameId, &inputs.User},
            {kPasswordId, &inputs.Password},
            {kLoginButtonId, nullptr},
        };
        for (const auto& [id, value] : fields) {
            if (!m_browser.HasElement(id)) {
                m_window.ShowInfo(kGoToLoginPage + LoginAddress());
                return false;
            }
            if (value != nullptr) {
                m_browser.SetElementValue(id, *value);
            } else {
                m_browser.Click(id);
            }
        }
        m_window.LogBrowser(kLoggingIn);
        // Disabled before the waits, which handle window events, so the button cannot start a
        // second log-in meanwhile.
        Enable(false);
        m_browser.Wait();
        // Whatever this wait returns, the address check below decides the outcome.
        WaitUntilReady(m_browser, NavigateLimitMs);
        if (!IsAffiliatePage(m_browser.CurrentAddress())) {
            m_window.LogBrowser(kLoginFailedLog);
            m_window.ShowInfo(kLoginFailedInfo);
            Enable(true);
            return false;
        }
        m_window.LogBrowser(kLoginRedirecting);
        m_browser.NavigateAndWait(inputs.Shops ? ShopCatalogueAddress() : ProductSearchAddress(),
                                  NavigateLimitMs);
        RememberLogin(inputs.User, inputs.Password, inputs.Remember);
        m_window.LogBrowser(kLoginDoneLog);
        m_window.ShowInfo(kLoginDoneInfo);
        Enable(true);
        return true;
    } catch (const std::exception& e) {
        m_window.ShowSystemError(TWindow::TLog::Browser, QString::fromUtf8(e.what()));
    } catch (...) {
        m_window.ShowSystemError();
    }
    // Reached only through an exception, which may have been thrown after the button was disabled;
    // the button is enabled again either way.
    Enable(true);
    return false;
}
