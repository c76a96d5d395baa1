#pragma once

// The information screens on the client's real request layer over the in-memory hub, on the
// manual clock: the test answers with the server's messages kept in tests/data.

#include "support/NetRig.h"
#include "support/WireFixtures.h"

#include "info/InfoScreens.h"
#include "net/rpc/RpcController.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo::info::test {

using namespace ludo::net::test;
using ludo::net::RpcController;

inline const QString Origin = QStringLiteral("http://127.0.0.1:9");

struct InfoRig : Rig
{
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<InfoScreens> screens;
    QList<QUrl> opened;
    int clicks = 0;

    InfoRig()
    {
        RpcController::Options options;
        options.network = &network;
        options.allowHttp = true;
        options.server = session.get();
        options.scheduler = &clock;
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        PreferenceManager::SetUserProfile(sampleProfile());
        ContactModel contact;
        contact.BaseUrl = Origin + QStringLiteral("/");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        InfoServices services;
        services.rpc = rpc.get();
        services.clickSound = [this] { ++clicks; };
        services.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        services.allowHttp = true;
        screens = std::make_unique<InfoScreens>(services, clock);
        connect();
        settle();
    }
    ~InfoRig()
    {
        screens.reset();
        rpc.reset();
    }

    // The requests of one RPC the client sent, as their data, oldest first.
    QList<QJsonObject> requests(const QString &method) const
    {
        QList<QJsonObject> out;
        for (const BaseDataModel &e : envelopes()) {
            if (e.Method == method)
                out << (e.Data.isObject() ? e.Data.toObject() : QJsonObject());
        }
        return out;
    }
    // Answers with the server message kept as tests/data/<fixture>.json.
    bool answerWith(const QString &fixture)
    {
        const QJsonObject message = ludo::test::wireFixture(fixture);
        return !message.isEmpty() && answer(json::fromObject<BaseDataModel>(message));
    }
    // Past every open and close slide.
    void slide() { clock.advance(1.0); }
};

} // namespace ludo::info::test
