#pragma once

#include "info/InfoDialog.h"

#include "platform/Scheduler.h"
#include "records/BannerDataModel.h"

#include <QList>
#include <QVariantList>

namespace ludo {

// The lobby's banners as pages: "Page n" each, a loading mark until its picture is in, a tap on
// the picture opens its address (only an allowed one). With more than one page the pager moves on
// by itself every PageSeconds; one page stays; an empty list hides the dialog.
class BannerDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
public:
    BannerDialogController(InfoServices services, Scheduler &scheduler, QObject *parent = nullptr);
    ~BannerDialogController() override;

    static constexpr double PageSeconds = 4.0;

    void OnInit(const QList<BannerDataModel> &list);
    // Shows the banners the server last pushed (stored in the preferences).
    Q_INVOKABLE void ShowStoredBanners();

    QVariantList pages() const;
    int pageCount() const { return int(m_banners.size()); }
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool isLoading(int page) const { return !m_loaded.value(page, false); }

    Q_INVOKABLE void tapPicture(int page);
    Q_INVOKABLE void pictureLoaded(int page);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void pagesChanged();
    void currentPageChanged();

protected:
    void closing() override;

private:
    Scheduler &m_scheduler;
    QList<BannerDataModel> m_banners;
    QList<bool> m_loaded;
    int m_current = 0;
    Scheduler::Handle m_advance = 0;
};

} // namespace ludo
