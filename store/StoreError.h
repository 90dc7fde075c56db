#pragma once

#include <QString>
#include <stdexcept>

// A statement or a file operation of the store failed. Window commands catch it at their edge
// and show the general error message; report handlers drop it.
class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
