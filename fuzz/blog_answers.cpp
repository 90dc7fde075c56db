// The answers of the blogs and the publisher's site: the NetEase log-in (DWR) and post answers,
// the Sina log-in answer, its cookies and the posting token, and the update answer.
#include <QUrl>

#include "engine/Gbk.h"
#include "engine/UpdateCheck.h"
#include "fuzz/Input.h"
#include "publish/NetEaseClient.h"
#include "publish/SinaClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString answer = Gbk::Decode(FuzzInput::Whole(data, size));
    NetEaseClient::LoginSucceeded(answer);
    NetEaseClient::PostSucceeded(true, answer);
    SinaClient::LoginSucceeded(answer);
    SinaClient::TokenIn(answer);
    SinaClient::GatherCookies(answer.split('\n'));
    // The update answer may name a web address only.
    const UpdateCheck::TUpdateInfo update =
        UpdateCheck::Parse(QString::fromUtf8(FuzzInput::Whole(data, size)));
    const QString scheme = QUrl(update.Url).scheme().toLower();
    if (!update.Url.isEmpty() && scheme != "http" && scheme != "https") {
        __builtin_trap();
    }
    return 0;
}
