#include "OfficeConnection.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include <cstdlib>

using namespace css;

namespace {

// Marks the connection dead when the bridge goes (called on the bridge's thread).
class BridgeWatch : public cppu::WeakImplHelper1<lang::XEventListener> {
public:
    explicit BridgeWatch(std::shared_ptr<std::atomic<bool>> alive) : alive_(std::move(alive)) {}
    void SAL_CALL disposing(const lang::EventObject&) override { *alive_ = false; }

private:
    std::shared_ptr<std::atomic<bool>> alive_;
};

} // namespace

uno::Reference<uno::XComponentContext> OfficeConnection::localContext()
{
    static const uno::Reference<uno::XComponentContext> context = [] {
        // Without it the desktop service crashes instead of throwing.
        ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VELUNDA_OFFICE_PROGRAM "/fundamentalrc", 0);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

std::unique_ptr<OfficeConnection> OfficeConnection::tryConnect(const rtl::OUString& pipeName)
{
    const uno::Reference<uno::XComponentContext> local = localContext();
    uno::Reference<connection::XConnection> link;
    try {
        link = connection::Connector::create(local)->connect("pipe,name=" + pipeName);
    } catch (const connection::NoConnectException&) {
        return nullptr;
    }
    std::unique_ptr<OfficeConnection> office(new OfficeConnection);
    office->bridge_ = bridge::BridgeFactory::create(local)->createBridge({}, "urp", link, nullptr);
    uno::Reference<lang::XComponent>(office->bridge_, uno::UNO_QUERY_THROW)
        ->addEventListener(new BridgeWatch(office->alive_));
    office->context_.set(office->bridge_->getInstance("StarOffice.ComponentContext"), uno::UNO_QUERY_THROW);
    office->desktop_ = frame::Desktop::create(office->context_);
    return office;
}

OfficeConnection::~OfficeConnection()
{
    desktop_.clear();
    context_.clear();
    if (bridge_.is() && isAlive()) {
        try {
            uno::Reference<lang::XComponent>(bridge_, uno::UNO_QUERY_THROW)->dispose();
        } catch (const uno::Exception&) {
        }
    }
}
