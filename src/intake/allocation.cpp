/*
 * Places a term's newcomers into free beds, the same inputs always giving the same result.
 * allocate first works out each room's free beds and the sex it may take. It joins mutual wishes
 * of one sex into units with a union-find, and gathers units into groups by sex, department and
 * class, largest first. A Placer then puts the groups into rooms; the spread-evenly rule runs a
 * capped first pass before the full one. Bed numbers and reasons come last. moveResident and
 * countFigures adjust and recount a finished Allocation afterwards.
 */
#include "intake/allocation.h"

#include "core/naturalorder.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <deque>
#include <numeric>
#include <set>

namespace {

const QString male = QStringLiteral("男");
const QString female = QStringLiteral("女");

// 0 for 男, 1 for 女, -1 for any other text.
int sexIndex(const QString &sex)
{
    if (sex == male)
        return 0;
    if (sex == female)
        return 1;
    return -1;
}

QString sexWord(int sex)
{
    // Any value other than 0 gives the female word; the callers pass only 0 or 1, after unknown
    // sexes have been turned away.
    return sex == 0 ? male : female;
}

// Residents placed together in one room: one alone, or the members of a mutual wish.
struct Unit
{
    QList<int> members;
    int size() const { return int(members.size()); }
};

// One department (and class) of one sex.
struct Group
{
    // Only 0 or 1: residents of unknown sex never enter a unit, so they never reach a group.
    int sex = 0;
    int first = 0; // the lowest resident index, for a stable order
    // The residents of all the group's units together; placeGroup counts it down as the tail still
    // to place.
    int size = 0;
    QList<Unit> units;
};

// Union-find over the residents, joining the members of a mutual wish.
class Joined
{
public:
    // Each resident starts as the root of its own set.
    explicit Joined(qsizetype n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), 0); }
    int root(int i)
    {
        // Path halving: each step points a node at its grandparent, so later searches along the
        // same chain are shorter.
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    void join(int a, int b)
    {
        a = root(a);
        b = root(b);
        // The lower index becomes the root, so a set's root is always its smallest member,
        // whatever order the joins came in.
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    QList<int> m_parent;
};

// The rooms in natural order of building, floor and room.
QList<int> naturalRoomOrder(const QList<IntakeRoom> &rooms)
{
    // Indexes are sorted rather than rooms; stable_sort keeps the input order of rooms whose three
    // texts compare equal.
    QList<int> order(rooms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rooms](int a, int b) {
        const IntakeRoom &x = rooms.at(a);
        const IntakeRoom &y = rooms.at(b);
        // A nonzero comparison decides; equal buildings fall through to the floor, and equal
        // floors to the room.
        if (const int c = compareNatural(x.building, y.building))
            return c < 0;
        if (const int c = compareNatural(x.floor, y.floor))
            return c < 0;
        return compareNatural(x.room, y.room) < 0;
    });
    return order;
}

// Puts units into rooms for one pass. Rooms not yet holding anyone are taken in natural order from one
// cursor shared by both sexes; opened rooms with beds left are found by their free beds (best fit) in a
// set per sex, so every step costs a logarithm.
class Placer
{
public:
    // The sets are keyed by (free beds, natural position), so lower_bound finds the fewest free
    // beds that still fit, the earlier room winning a tie. A room with no free beds, or with sex
    // 2, enters no set and can never be chosen. m_order is kept by reference and must outlive the
    // Placer.
    Placer(const QList<int> &order, QList<int> free, QList<int> roomSex)
        : m_order(order), m_free(std::move(free)), m_sex(std::move(roomSex)), m_pos(m_free.size(), -1)
    {
        // m_pos maps a room index to its position in natural order, the second half of every set
        // key.
        for (qsizetype p = 0; p < m_order.size(); ++p)
            m_pos[m_order.at(p)] = int(p);
        for (int r : m_order) {
            if (m_free.at(r) <= 0)
                continue;
            if (m_sex.at(r) == -1)
                m_fresh.insert({m_free.at(r), m_pos.at(r)});
            else if (m_sex.at(r) == 0 || m_sex.at(r) == 1)
                m_opened[m_sex.at(r)].insert({m_free.at(r), m_pos.at(r)});
        }
    }

    // Places the group's units; those that find no room are returned (split into single residents
    // first when split is allowed and a unit fits nowhere whole).
    QList<Unit> placeGroup(const Group &group, bool split, QList<int> *roomOf)
    {
        QList<Unit> left;
        // A deque, so that a split unit's members can be pushed back to the front and tried next.
        std::deque<Unit> queue(group.units.begin(), group.units.end());
        // The room last used by this group; trying it first keeps a group's units in the same room
        // while it has beds.
        int current = -1;
        // Counted down for units placed and for units given up alike, so it always holds the rest
        // of the group still to come.
        int remaining = group.size;
        const int s = group.sex;
        while (!queue.empty()) {
            const Unit unit = queue.front();
            queue.pop_front();
            const int k = unit.size();
            int r = -1;
            if (current >= 0 && m_sex.at(current) == s && m_free.at(current) >= k)
                r = current;
            if (r < 0) {
                const int cursor = freshAtCursor();
                const int cursorFree = cursor >= 0 ? m_free.at(cursor) : 0;
                // A tail smaller than the next empty room goes whole into an opened room that holds it.
                if (remaining < cursorFree || cursor < 0)
                    r = bestFit(m_opened[s], remaining);
                // Otherwise the next empty room in natural order is opened, provided it holds the
                // whole unit.
                if (r < 0 && cursorFree >= k)
                    r = cursor;
                // As a last resort, any room, opened for this sex or empty, with the fewest free
                // beds that hold the unit.
                if (r < 0)
                    r = bestFitAny(s, k);
            }
            if (r < 0) {
                // Reverse iteration combined with push_front leaves the members at the front in
                // their original order. For example, a pair with only single beds left becomes two
                // single units, tried one after the other.
                if (split && k > 1) {
                    for (auto it = unit.members.crbegin(); it != unit.members.crend(); ++it)
                        queue.push_front(Unit{{*it}});
                    continue;
                }
                // Without splitting, the unit goes back whole; the first pass of an even spread
                // relies on this to hand it to the second pass.
                left << unit;
                remaining -= k;
                continue;
            }
            // take must run before current is set, because it updates the room's sex and free beds
            // that the next iteration checks.
            take(r, s, k);
            for (int member : unit.members)
                (*roomOf)[member] = r;
            current = r;
            remaining -= k;
        }
        return left;
    }

private:
    // The cursor only moves forward. A room it passes is either taken or full, and a taken room
    // never turns empty again, so nothing behind the cursor is needed again.
    int freshAtCursor()
    {
        while (m_cursor < m_order.size()) {
            const int r = m_order.at(m_cursor);
            if (m_sex.at(r) == -1 && m_free.at(r) > 0)
                return r;
            ++m_cursor;
        }
        return -1;
    }

    // The room of the set with the fewest free beds, at least k; the first in natural order among equals.
    int bestFit(const std::set<std::pair<int, int>> &rooms, int k) const
    {
        // Positions are never below 0, so {k, -1} sorts before every key with k free beds, and
        // lower_bound lands on the first room with at least k.
        const auto it = rooms.lower_bound({k, -1});
        return it == rooms.end() ? -1 : m_order.at(it->second);
    }

    // A room sits in only one set, so the two candidates differ. Comparing the full keys picks
    // fewer free beds first, then the earlier room.
    int bestFitAny(int s, int k) const
    {
        const int a = bestFit(m_opened[s], k);
        const int b = bestFit(m_fresh, k);
        if (a < 0 || b < 0)
            return a < 0 ? b : a;
        const std::pair<int, int> ka{m_free.at(a), m_pos.at(a)};
        const std::pair<int, int> kb{m_free.at(b), m_pos.at(b)};
        return ka <= kb ? a : b;
    }

    // The old key must be erased before the free beds or the sex change, because the key holds the
    // free-bed count. A room with beds left moves into the opened set of sex s; a full room leaves
    // every set.
    void take(int r, int s, int k)
    {
        const std::pair<int, int> key{m_free.at(r), m_pos.at(r)};
        if (m_sex.at(r) == -1)
            m_fresh.erase(key);
        else
            m_opened[m_sex.at(r)].erase(key);
        m_sex[r] = s;
        m_free[r] -= k;
        if (m_free.at(r) > 0)
            m_opened[s].insert({m_free.at(r), m_pos.at(r)});
    }

    // A reference: allocate's order list lives longer than both of its Placers.
    const QList<int> &m_order;
    QList<int> m_free;
    QList<int> m_sex;
    QList<int> m_pos;
    std::set<std::pair<int, int>> m_fresh;
    // Indexed by sex, 0 or 1.
    std::set<std::pair<int, int>> m_opened[2];
    qsizetype m_cursor = 0;
};

QStringList wishTokens(const QString &cell)
{
    // Splits on ASCII and full-width commas and semicolons, 、, slash and whitespace.
    // SkipEmptyParts drops the empty pieces that runs of separators or leading separators would
    // give.
    static const QRegularExpression separators(QStringLiteral("[,，;；、/\\s]+"));
    return cell.split(separators, Qt::SkipEmptyParts);
}

// Whether the room's lodged residents allow a newcomer of that sex: -1 empty, 0 or 1 their sex, 2 neither.
int lodgedSex(const IntakeRoom &room)
{
    // A room with nobody lodged counts as empty, whatever its sex text says.
    if (room.lodged <= 0)
        return -1;
    const int s = sexIndex(room.sex);
    // Lodged residents of unknown or mixed sex give 2, which shuts the room to every newcomer.
    return s < 0 ? 2 : s;
}

// The reason of a resident placed, from how the room came to be chosen.
QString placedReason(const IntakeResident &resident, bool wishMet, bool wishMissed, const IntakeRoom &room)
{
    QStringList parts;
    if (wishMet)
        parts << QStringLiteral("同住意愿满足");
    else if (wishMissed)
        parts << QStringLiteral("同住意愿未能满足（没有能住下他们的同性房间）");
    if (!resident.department.isEmpty() && !resident.className.isEmpty())
        parts << QStringLiteral("按部门、班级集中（%1 %2）").arg(resident.department, resident.className);
    else if (!resident.department.isEmpty())
        parts << QStringLiteral("按部门集中（%1）").arg(resident.department);
    else
        parts << QStringLiteral("按房间顺序");
    if (room.lodged > 0)
        parts << QStringLiteral("补入已住%1性的房间").arg(room.sex);
    return parts.join(QStringLiteral("；"));
}

bool roomChosen(const IntakeRoom &room, const AllocationRules &rules, const QSet<QString> &heldBack)
{
    // An empty list of buildings or floors allows all; held-back rooms are matched through
    // roomKey.
    if (!rules.buildings.isEmpty() && !rules.buildings.contains(room.building))
        return false;
    if (!rules.floors.isEmpty() && !rules.floors.contains(room.floor))
        return false;
    return !heldBack.contains(roomKey(room.building, room.floor, room.room));
}

} // namespace

QString roomKey(const QString &building, const QString &floor, const QString &room)
{
    return building + u' ' + floor + u' ' + room;
}

QList<QPair<int, int>> mutualWishes(const QList<IntakeResident> &residents)
{
    // A wish names an identity number, else a name that only one newcomer has.
    QHash<QString, int> byIdentity;
    QHash<QString, int> byName;
    for (qsizetype i = 0; i < residents.size(); ++i) {
        const IntakeResident &r = residents.at(i);
        // When identities repeat, the first resident holding one keeps it.
        if (!r.identity.isEmpty() && !byIdentity.contains(r.identity))
            byIdentity.insert(r.identity, int(i));
        const auto it = byName.find(r.name);
        // A name that occurs a second time is marked -1, so a wish naming it resolves to nobody.
        if (it == byName.end())
            byName.insert(r.name, int(i));
        else
            it.value() = -1;
    }
    QList<QSet<int>> named(residents.size());
    for (qsizetype i = 0; i < residents.size(); ++i) {
        for (const QString &token : wishTokens(residents.at(i).wishes)) {
            // The identity is looked up first, so a token that is both someone's identity and
            // someone's name goes to the identity.
            int j = byIdentity.value(token, -1);
            if (j < 0)
                j = byName.value(token, -1);
            // Wishes naming oneself are dropped, and the set drops a partner named twice.
            if (j >= 0 && j != i)
                named[i].insert(j);
        }
    }
    QList<QPair<int, int>> pairs;
    for (qsizetype i = 0; i < residents.size(); ++i) {
        // QSet's order is unspecified; sorting makes the pairs come out ordered by first, then by
        // second index.
        QList<int> others(named.at(i).cbegin(), named.at(i).cend());
        std::sort(others.begin(), others.end());
        for (int j : others)
            if (j > i && named.at(j).contains(int(i)))
                pairs.append({int(i), j});
    }
    return pairs;
}

Allocation allocate(const QList<IntakeResident> &residents, const QList<IntakeRoom> &rooms,
                    const AllocationRules &rules)
{
    const QSet<QString> heldBack(rules.heldBack.cbegin(), rules.heldBack.cend());
    const QList<int> order = naturalRoomOrder(rooms);
    const qsizetype n = residents.size();

    // The rooms that may take newcomers, and the free beds of the others (for the reason of a refusal).
    QList<int> free(rooms.size(), 0);
    QList<int> roomSex(rooms.size(), 2);
    // Per sex, the free beds inside and outside the chosen rooms. An empty room counts for both
    // sexes, so these serve only to word the reasons for residents left out.
    int freeOutside[2] = {0, 0};
    int freeInside[2] = {0, 0};
    for (qsizetype r = 0; r < rooms.size(); ++r) {
        const IntakeRoom &room = rooms.at(r);
        // A negative lodged count is treated as 0.
        const int beds = room.beds - std::max(room.lodged, 0);
        const int sex = lodgedSex(room);
        if (beds <= 0 || sex == 2)
            continue;
        int *count = roomChosen(room, rules, heldBack) ? freeInside : freeOutside;
        for (int s : {0, 1})
            if (sex == -1 || sex == s)
                count[s] += beds;
        if (count == freeInside) {
            free[r] = beds;
            roomSex[r] = sex;
        }
    }

    // Mutual wishes of one sex join their residents into one unit.
    const QList<QPair<int, int>> wishes = mutualWishes(residents);
    Joined joined(n);
    for (const auto &[a, b] : wishes) {
        // Only pairs of one known sex are joined; a wish across sexes stays unmet without
        // affecting placement.
        if (sexIndex(residents.at(a).sex) < 0 || residents.at(a).sex != residents.at(b).sex)
            continue;
        joined.join(a, b);
    }
    QHash<int, int> unitOfRoot;
    QList<Unit> units;
    // Units are filled in index order, so members ascend and a unit's first member is the root of
    // its set.
    for (qsizetype i = 0; i < n; ++i) {
        if (sexIndex(residents.at(i).sex) < 0)
            continue;
        const int root = joined.root(int(i));
        auto it = unitOfRoot.find(root);
        if (it == unitOfRoot.end())
            it = unitOfRoot.insert(root, int(units.size())), units.append(Unit{});
        units[it.value()].members << int(i);
    }

    // Units grouped by sex, department and class (of the unit's first member), largest groups first.
    QHash<QString, int> groupOfKey;
    QList<Group> groups;
    for (const Unit &unit : units) {
        const IntakeResident &first = residents.at(unit.members.first());
        // QChar(1) separates the parts, so department "AB" with class "C" stays distinct from "A"
        // with "BC". The key is taken from the unit's first member alone.
        const QString key = first.sex + QChar(1) + first.department + QChar(1) + first.className;
        auto it = groupOfKey.find(key);
        if (it == groupOfKey.end()) {
            it = groupOfKey.insert(key, int(groups.size()));
            Group g;
            g.sex = sexIndex(first.sex);
            g.first = unit.members.first();
            groups << g;
        }
        Group &g = groups[it.value()];
        g.units << unit;
        g.size += unit.size();
    }
    // Larger units, that is wish groups, go first within their group; stable_sort keeps index
    // order among equal sizes.
    for (Group &g : groups)
        std::stable_sort(g.units.begin(), g.units.end(),
                         [](const Unit &a, const Unit &b) { return a.size() > b.size(); });
    // Males come before females, larger groups before smaller, then the lowest index. first is
    // unique to each group, so the order is total and repeatable.
    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        if (a.sex != b.sex)
            return a.sex < b.sex;
        if (a.size != b.size)
            return a.size > b.size;
        return a.first < b.first;
    });

    QList<int> roomOf(n, -1);
    // Spread evenly: a first pass lets each room take its share of the newcomers of the free beds
    // (rounded up), a second pass the rest with every free bed.
    QList<Group> pending = groups;
    if (rules.fill == FillOrder::Evenly) {
        const qsizetype placeable =
            std::count_if(residents.cbegin(), residents.cend(),
                          [](const IntakeResident &r) { return sexIndex(r.sex) >= 0; });
        const qint64 totalFree = std::accumulate(free.cbegin(), free.cend(), qint64(0));
        // Capping only helps when beds outnumber the newcomers. Otherwise a single pass fills
        // every bed anyway.
        if (totalFree > 0 && placeable < totalFree) {
            QList<int> share(free.size());
            for (qsizetype r = 0; r < free.size(); ++r)
                share[r] =
                    free.at(r) <= 0 ? 0 : int((qint64(free.at(r)) * placeable + totalFree - 1) / totalFree);
            Placer first(order, share, roomSex);
            QList<Group> rest;
            for (const Group &g : groups) {
                Group left = g;
                // This pass does not split: a unit that fits no share waits, whole, for the second
                // pass.
                left.units = first.placeGroup(g, false, &roomOf);
                left.size = 0;
                for (const Unit &u : left.units)
                    left.size += u.size();
                if (!left.units.isEmpty())
                    rest << left;
            }
            pending = rest;
            // The beds taken in the first pass come off free, and those rooms get their sex, so
            // the second Placer sees them as opened rooms.
            for (qsizetype i = 0; i < n; ++i)
                if (roomOf.at(i) >= 0) {
                    --free[roomOf.at(i)];
                    roomSex[roomOf.at(i)] = sexIndex(residents.at(i).sex);
                }
        }
    }
    Placer placer(order, free, roomSex);
    for (const Group &g : pending)
        placer.placeGroup(g, true, &roomOf);

    // Beds in the order the residents were placed: group by group, so a group's beds run on.
    Allocation allocation;
    allocation.placements.resize(n);
    QList<int> taken(rooms.size(), 0);
    QList<int> placedOrder;
    placedOrder.reserve(n);
    // Bed numbers follow the sorted groups and their sorted units, so newcomers of one group in
    // one room get consecutive beds.
    for (const Group &g : groups)
        for (const Unit &u : g.units)
            placedOrder << u.members;
    QList<bool> inRoomWithPartner(n, false);
    QList<bool> partnerElsewhere(n, false);
    // A resident in several pairs counts as met if any partner shares the room. The missed reason
    // is used only when no partner does.
    for (const auto &[a, b] : wishes) {
        if (sexIndex(residents.at(a).sex) < 0 || residents.at(a).sex != residents.at(b).sex)
            continue;
        const bool together = roomOf.at(a) >= 0 && roomOf.at(a) == roomOf.at(b);
        (together ? inRoomWithPartner : partnerElsewhere)[a] = true;
        (together ? inRoomWithPartner : partnerElsewhere)[b] = true;
    }
    for (int i : placedOrder) {
        const int r = roomOf.at(i);
        if (r < 0)
            continue;
        Placement &p = allocation.placements[i];
        p.room = r;
        // Newcomers take the beds after the lodged ones. For example, with 2 lodged, the room's
        // first newcomer gets bed 3 and the second gets bed 4.
        p.bed = std::max(rooms.at(r).lodged, 0) + ++taken[r];
        p.reason = placedReason(residents.at(i), inRoomWithPartner.at(i),
                                partnerElsewhere.at(i) && !inRoomWithPartner.at(i), rooms.at(r));
    }
    for (qsizetype i = 0; i < n; ++i) {
        Placement &p = allocation.placements[i];
        if (p.placed())
            continue;
        // The reasons are checked in order: unknown sex, then no beds of this sex in the chosen
        // rooms, then chosen beds used up while beds remain outside, then no bed of this sex
        // anywhere.
        const int s = sexIndex(residents.at(i).sex);
        if (s < 0)
            p.reason = QStringLiteral("性别不明，无法分配");
        else if (freeInside[s] == 0 && freeOutside[s] > 0)
            p.reason = QStringLiteral("所选房间没有空余的%1性床位（其他房间尚有空床）").arg(sexWord(s));
        else if (freeOutside[s] > 0)
            p.reason = QStringLiteral("所选房间的%1性床位已分完（其他房间尚有空床）").arg(sexWord(s));
        else
            p.reason = QStringLiteral("没有空余的%1性床位").arg(sexWord(s));
    }
    allocation.figures = countFigures(allocation.placements, residents);
    return allocation;
}

// Every room is counted, chosen or not, so the result suits the manual move list, which offers any
// room.
QList<int> freeBedsAfter(const Allocation &allocation, const QList<IntakeRoom> &rooms)
{
    QList<int> free(rooms.size());
    for (qsizetype r = 0; r < rooms.size(); ++r)
        free[r] = rooms.at(r).beds - std::max(rooms.at(r).lodged, 0);
    for (const Placement &p : allocation.placements)
        if (p.placed())
            --free[p.room];
    return free;
}

QString moveResident(Allocation &allocation, const QList<IntakeResident> &residents,
                     const QList<IntakeRoom> &rooms, int resident, int room)
{
    Placement &p = allocation.placements[resident];
    // Choosing the current room, or -1 for a resident who is already unplaced, changes nothing.
    if (room == p.room)
        return QString();
    if (room < 0) {
        // Unplacing frees the bed number for whoever moves in next.
        p = Placement{};
        p.reason = QStringLiteral("手工取消分配");
        allocation.figures = countFigures(allocation.placements, residents);
        return QString();
    }
    const IntakeResident &who = residents.at(resident);
    const IntakeRoom &target = rooms.at(room);
    const QString where = QStringLiteral("%1 %2 %3").arg(target.building, target.floor, target.room);
    const int s = sexIndex(who.sex);
    if (s < 0)
        return QStringLiteral("“%1”性别不明，不能分配房间！").arg(who.name);
    // The room's sex comes from its lodged residents, else from the first other newcomer already
    // placed there. Along the way, the bed numbers those newcomers hold are gathered. The
    // allocation rules are not consulted here.
    int sex = lodgedSex(target);
    QSet<int> beds;
    for (qsizetype i = 0; i < allocation.placements.size(); ++i) {
        const Placement &other = allocation.placements.at(i);
        if (i == resident || other.room != room)
            continue;
        beds.insert(other.bed);
        if (sex == -1)
            sex = sexIndex(residents.at(i).sex);
    }
    if (sex == 2)
        return QStringLiteral("房间 %1 住户的性别不明，不能再分配！").arg(where);
    if (sex >= 0 && sex != s)
        return QStringLiteral("房间 %1 住的是%2性，不能安排%3性“%4”！")
            .arg(where, sexWord(sex), who.sex, who.name);
    // The lowest bed after the lodged ones that no other newcomer holds, reusing gaps left by
    // earlier moves. For example, with 1 lodged and beds 2 and 4 taken, the result is 3.
    int bed = std::max(target.lodged, 0) + 1;
    while (beds.contains(bed))
        ++bed;
    if (bed > target.beds)
        return QStringLiteral("房间 %1 已经没有空床！").arg(where);
    p.room = room;
    p.bed = bed;
    p.reason = QStringLiteral("手工调整");
    allocation.figures = countFigures(allocation.placements, residents);
    return QString();
}

// Counted from the placements alone, so it matches after any number of moves. roomsUsed counts
// distinct rooms; wishes are found again with mutualWishes.
AllocationFigures countFigures(const QList<Placement> &placements, const QList<IntakeResident> &residents)
{
    AllocationFigures f;
    QSet<int> used;
    for (const Placement &p : placements) {
        if (p.placed()) {
            ++f.placed;
            used.insert(p.room);
        } else {
            ++f.notPlaced;
        }
    }
    f.roomsUsed = int(used.size());
    for (const auto &[a, b] : mutualWishes(residents)) {
        if (sexIndex(residents.at(a).sex) < 0 || residents.at(a).sex != residents.at(b).sex)
            continue;
        ++f.wishes;
        if (placements.at(a).placed() && placements.at(a).room == placements.at(b).room)
            ++f.wishesMet;
    }
    return f;
}
