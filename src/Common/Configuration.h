// Save settings in configuration.ini.
//
// The file is <application directory>/configuration.ini, group "saveConfiguration", eleven keys.
// Every function has an overload taking the directory that holds configuration.ini (tests use a
// temporary directory); the overloads without it use QCoreApplication::applicationDirPath(), so
// they need a QCoreApplication.
//
// Each call opens its own QSettings on the stack, so a write is on disk when the call returns
// (a heap object released through the event loop would only delay it). Called on the GUI thread; no lock.
#pragma once

#include <QString>

// The most frames one save request writes per stream: the save panel takes 0 to this, and a
// count read from the file is held to the same bounds.
constexpr int kMaxSaveFrames = 10;

struct DepthSaveConfig {
    int frame = 0;       // frames per save request (depth, IR, depth point cloud)
    bool depth = false;  // save the depth images
    bool pcl = true;     // save the depth point cloud
    bool ir = false;     // save the IR frames
    QString path;        // directory in which the depth folders are made
};

struct RgbSaveConfig {
    int frame = 0;
    QString path;
};

struct RgbdSaveConfig {
    int frame = 0;
    bool rgbd = false;     // save the RGB-D depth images
    bool rgbdPcl = false;  // save the RGB-D point cloud
    QString path;
};

struct SaveConfiguration {
    DepthSaveConfig depthConfig;
    RgbSaveConfig rgbConfig;
    RgbdSaveConfig rgbdConfig;
};

// <dir>/configuration.ini
QString configurationFilePath(const QString& dir);
QString configurationFilePath();  // in the application directory

// main's first-run test: true when <dir>/configuration.ini does not exist (an existing file,
// even an empty one, counts as present).
bool isConfigurationMissing(const QString& dir);

// Integers from the key's text (no number gives 0); flags true exactly when that integer is not
// 0 ("true" reads false); directories as text. A missing key gives 0, false or empty text. A
// frame count outside 0..kMaxSaveFrames (a hand-edited file) is logged and read as the nearer
// bound.
SaveConfiguration readSaveConfiguration();
SaveConfiguration readSaveConfiguration(const QString& dir);

// Writers: frame counts as decimal text, flags "1"/"0", directories as text. Every writer returns
// false, and logs the file and the reason, when the file could not be written (read-only, its
// folder gone, not a regular file): the file then does not hold the value, though a later write
// of the same file that succeeds may still store it (Qt keeps what it could not write while it
// caches the file). A path that names no regular file (a FIFO, a device, a directory) is never
// opened: it is neither read (every key reads as missing, and that is logged) nor written.
bool saveDepthConfig(const DepthSaveConfig& config);  // frame, depth, pcl, ir, depth_file_path
bool saveDepthConfig(const QString& dir, const DepthSaveConfig& config);
bool saveRgbConfig(const RgbSaveConfig& config);  // RGBFrame, rgb_file_path
bool saveRgbConfig(const QString& dir, const RgbSaveConfig& config);
bool saveRgbdConfig(const RgbdSaveConfig& config);  // RGBDFrame, RGBD, RGBDPcl, rgbd_file_path
bool saveRgbdConfig(const QString& dir, const RgbdSaveConfig& config);

// First-run values: every frame count 1, depth and IR on, point cloud off, RGB-D image on,
// RGB-D point cloud off, every directory the given (application) directory.
SaveConfiguration firstRunConfiguration(const QString& dir);
bool initConfiguration();
bool initConfiguration(const QString& dir);

// One text value under group/key of <dir>/configuration.ini, written when the call returns.
// An empty key writes nothing (and is no failure).
bool writeIniValue(const QString& dir, const QString& group, const QString& key,
                   const QString& value);

// Single directory keys (nothing in the program calls them).
bool saveDepthFilePath(const QString& dir, const QString& path);
bool saveRgbFilePath(const QString& dir, const QString& path);
bool saveRgbdFilePath(const QString& dir, const QString& path);

// One key of <dir>/configuration.ini as text (GB2312 codec) into value (nothing calls it).
void readIniValue(const QString& dir, const QString& key, QString& value);

// True when a file can be created in dir. Probes with a uniquely named temporary file, so no
// existing file is ever touched (nothing in the program calls it).
bool isDirWritable(const QString& dir);
