// Serves the built-in asset tree (Qt resources under :/web) to the web view
// under the sorvanta:// scheme.
#pragma once

#include <QWebEngineUrlSchemeHandler>

inline constexpr const char* kAssetScheme = "sorvanta";
inline constexpr const char* kAssetHost = "app";

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // Must run before the application object exists.
    static void registerScheme();
};
