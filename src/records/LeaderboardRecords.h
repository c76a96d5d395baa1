/*
 * Holds the leaderboard answers as plain value records: row types for the players and answer types
 * that carry a list of those rows plus a few texts. Every field exists both as a member and as a
 * Q_PROPERTY of the same name bound to it, so generic code can read and write it by name through
 * the meta-object. The row types come before the answers because the lists hold them by value.
 * Equality goes member by member, and lists must match in order as well as content.
 */
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The leaderboard answers.
namespace ludo {

struct LeaderboardModel
{
    // Q_GADGET ends in private access, so the "public:" after the properties is needed to keep the
    // fields reachable, even in a struct.
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 Rank MEMBER Rank)
    Q_PROPERTY(double Points MEMBER Points)
    Q_PROPERTY(QString Pic MEMBER Pic)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
public:
    QString UserId;
    QString Name;
    qint64 Rank = 0;
    double Points = 0;
    QString Pic;
    QString MobNo;

    bool operator==(const LeaderboardModel &) const = default;
};

struct LeaderboardDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Img MEMBER Img)
    Q_PROPERTY(QString Rules MEMBER Rules)
    Q_PROPERTY(QList<ludo::LeaderboardModel> LeaderBoardData MEMBER LeaderBoardData)
public:
    QString Img;
    QString Rules;
    QList<LeaderboardModel> LeaderBoardData;

    bool operator==(const LeaderboardDataModel &) const = default;
};

// Carries the fields of LeaderboardModel plus MonthYear, but shares no base with it, so rows need
// copying field by field to pass between the two.
struct LeaderboardModelPrevious
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString MonthYear MEMBER MonthYear)
    Q_PROPERTY(qint64 Rank MEMBER Rank)
    Q_PROPERTY(double Points MEMBER Points)
    Q_PROPERTY(QString Pic MEMBER Pic)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString UserId MEMBER UserId)
public:
    QString Name;
    QString MonthYear;
    qint64 Rank = 0;
    double Points = 0;
    QString Pic;
    QString MobNo;
    QString UserId;

    bool operator==(const LeaderboardModelPrevious &) const = default;
};

struct LeaderBoardPrevious
{
    Q_GADGET
    Q_PROPERTY(QString Img MEMBER Img)
    Q_PROPERTY(QString MonthYear MEMBER MonthYear)
    Q_PROPERTY(QList<ludo::LeaderboardModelPrevious> Players MEMBER Players)
public:
    QString Img;
    QString MonthYear;
    QList<LeaderboardModelPrevious> Players;

    bool operator==(const LeaderBoardPrevious &) const = default;
};

struct LeaderBoardWin
{
    Q_GADGET
    Q_PROPERTY(QString Date MEMBER Date)
    Q_PROPERTY(QString Type MEMBER Type)
    Q_PROPERTY(QString Img MEMBER Img)
    Q_PROPERTY(QList<ludo::LeaderboardModel> LeaderBoardData MEMBER LeaderBoardData)
public:
    QString Date;
    QString Type;
    QString Img;
    QList<LeaderboardModel> LeaderBoardData;

    bool operator==(const LeaderBoardWin &) const = default;
};

} // namespace ludo

// These stand outside the namespace, after the full definitions, because the macro specialises a
// Qt template for complete types.
Q_DECLARE_METATYPE(ludo::LeaderboardModel)
Q_DECLARE_METATYPE(ludo::LeaderboardDataModel)
Q_DECLARE_METATYPE(ludo::LeaderboardModelPrevious)
Q_DECLARE_METATYPE(ludo::LeaderBoardPrevious)
Q_DECLARE_METATYPE(ludo::LeaderBoardWin)
