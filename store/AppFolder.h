#pragma once

#include <QString>
#include <QStringList>

// The data folder that stands for the program folder: the database, the side files and the
// remembered log-in live under it. Chosen once at start (--data-dir or the per-user data
// folder); tests switch it per case. Read from any thread, set only while no run is active.
namespace AppFolder {

// The default: the platform's per-user application data folder.
QString DefaultPath();

void Set(const QString& folder);
QString Path();

// Absolute path of a path relative to the data folder, with "/" separators.
QString File(const QString& relative);

// Creates the data folder and the side-file folders when missing; returns false when any of
// them cannot be created.
bool EnsureLayout();
// The same, naming the folders that are still missing afterwards.
QStringList CreateLayout();

// The folder holds the blog passwords and the log-in: when others may read it or the store,
// the warning that says so and names the chmod that makes it private; empty otherwise. The
// program never changes an existing folder's permissions by itself.
QString PrivacyWarning();

}  // namespace AppFolder
