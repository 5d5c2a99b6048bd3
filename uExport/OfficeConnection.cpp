/*
 * Connects to a running office over its pipe and keeps the bridge, the remote context and the
 * desktop together. tryConnect() has OfficePipe check and open the socket, wraps it as a UNO
 * connection, and asks the bridge on it for the office's context, from which the desktop comes.
 * The destructor undoes this in reverse.
 */
#include "OfficeConnection.h"

#include "OfficePipe.h"
#include "SocketConnection.h"
#include "UnoText.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <osl/thread.h>

#include <csignal>
#include <cstdlib>

using namespace css;

uno::Reference<uno::XComponentContext> OfficeConnection::localContext(const rtl::OUString& programFolder)
{
    // Made once per process: later calls get the same context whatever folder they pass. If making
    // it throws, the next call tries again. A URE_BOOTSTRAP already in the environment is kept.
    static const uno::Reference<uno::XComponentContext> context = [&] {
        // A write to the pipe of an office that has gone must fail, not end this program.
        std::signal(SIGPIPE, SIG_IGN);
        // Without it the desktop service crashes instead of throwing.
        const rtl::OString rc = rtl::OUStringToOString(programFolder + "/fundamentalrc", osl_getThreadTextEncoding());
        ::setenv("URE_BOOTSTRAP", ("vnd.sun.star.pathname:" + rc).getStr(), 0);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

std::unique_ptr<OfficeConnection> OfficeConnection::tryConnect(const rtl::OUString& pipeName,
                                                               const rtl::OUString& programFolder)
{
    const uno::Reference<uno::XComponentContext> local = localContext(programFolder);
    OfficePipe pipe(toQString(pipeName));
    switch (pipe.connect()) {
    case OfficePipe::State::Absent:
        return nullptr;
    case OfficePipe::State::Foreign:
        throw ForeignPipe();
    case OfficePipe::State::Connected:
        break;
    }
    // takeSocket() empties the pipe object, whose destructor would otherwise close the descriptor
    // under the bridge.
    const uno::Reference<connection::XConnection> link(new SocketConnection(pipe.takeSocket(), "pipe,name=" + pipeName));
    // Held from here on, so that a later step that throws still disposes of a bridge already made.
    std::unique_ptr<OfficeConnection> office(new OfficeConnection);
    office->bridge_ = bridge::BridgeFactory::create(local)->createBridge({}, "urp", link, nullptr);
    office->context_.set(office->bridge_->getInstance("StarOffice.ComponentContext"), uno::UNO_QUERY_THROW);
    office->desktop_ = frame::Desktop::create(office->context_);
    return office;
}

bool OfficeConnection::answers() const
{
    // A bridge whose office has gone throws at once (DisposedException).
    try {
        // The component itself does not matter, only that the call comes back from the office.
        desktop_->getCurrentComponent();
        return true;
    } catch (const uno::RuntimeException&) {
        return false;
    }
}

OfficeConnection::~OfficeConnection()
{
    // The remote references go first, while the bridge that carries their release is still up.
    desktop_.clear();
    context_.clear();
    try {
        // With no bridge made yet the query throws, and that is swallowed too.
        uno::Reference<lang::XComponent>(bridge_, uno::UNO_QUERY_THROW)->dispose();
    } catch (const uno::Exception&) {
        // Already gone with its office.
    }
}
