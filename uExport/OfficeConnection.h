#pragma once

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <memory>

// A UNO bridge to an office accepting on a named pipe, and the office's desktop.
class OfficeConnection {
public:
    // The pipe is not the user's alone (OfficePipe): nothing was sent on it.
    struct ForeignPipe {};

    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // Null when nothing accepts on the pipe (yet); throws ForeignPipe for a pipe that fails
    // OfficePipe's checks. Other failures throw css::uno::Exception.
    // The office's program folder holds the UNO runtime's settings (read on the first call).
    static std::unique_ptr<OfficeConnection> tryConnect(const rtl::OUString& pipeName, const rtl::OUString& programFolder);

    // False once the office has gone (closed by the user, or died): asks it.
    bool answers() const;
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    const css::uno::Reference<css::uno::XComponentContext>& context() const { return context_; }

private:
    OfficeConnection() = default;
    static css::uno::Reference<css::uno::XComponentContext> localContext(const rtl::OUString& programFolder);

    css::uno::Reference<css::bridge::XBridge> bridge_;
    css::uno::Reference<css::uno::XComponentContext> context_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
};
