#pragma once

#include "core/personaldata.h"

#include <QString>
#include <QStringView>

// One column of a data grid: the field it shows, its title and starting width, display format and footer.
struct GridColumn
{
    enum class Footer
    {
        None,
        Sum,   // sum of the shown rows, in footerFormat
        Count, // number of shown rows, in footerFormat
        Text,  // free text set by the page (setFooterText)
    };

    QString field;
    QString title;
    int width = 100;
    QString displayFormat; // "#", ",#;(,#)" or empty (as read)
    Footer footer = Footer::None;
    QString footerFormat; // "合计:0间房", "#", "￥0", ...
    bool sortable = true;
    bool filterable = true;
    bool checkBox = false;       // a right shown as a ticked box when not 0
    QString widest;              // a text the column is never narrower than, e.g. an 18-digit identity number
    bool nullShownBlank = false; // a NULL shows blank rather than as 0 in the display format
    // Personal data: masked in the grid, its filter, find, print and export unless the grid's rule shows it.
    PersonalKind personal = PersonalKind::None;

    // One column a line: GridColumn::of(u"sf", u"水量", 80).format(u"#").sum(u"#")
    static GridColumn of(QStringView field, QStringView title, int width)
    {
        GridColumn c;
        c.field = field.toString();
        c.title = title.toString();
        c.width = width;
        return c;
    }
    GridColumn &format(QStringView display)
    {
        displayFormat = display.toString();
        return *this;
    }
    GridColumn &sum(QStringView text) { return withFooter(Footer::Sum, text); }
    GridColumn &count(QStringView text) { return withFooter(Footer::Count, text); }
    GridColumn &freeText()
    {
        footer = Footer::Text;
        footerFormat.clear();
        return *this;
    }
    GridColumn &unsorted()
    {
        sortable = false;
        return *this;
    }
    GridColumn &unfiltered()
    {
        filterable = false;
        return *this;
    }
    // The column never shrinks below this text (nor below its title): on a small screen the grid scrolls
    // sideways instead.
    GridColumn &fits(QStringView text)
    {
        widest = text.toString();
        return *this;
    }
    // A row without a value (a meter value the reading does not carry) shows nothing rather than 0.
    GridColumn &blankWhenNull()
    {
        nullShownBlank = true;
        return *this;
    }
    // The column holds identity numbers, phones, or free text that may mention them.
    GridColumn &personalData(PersonalKind kind)
    {
        personal = kind;
        return *this;
    }
    GridColumn &checkBoxes()
    {
        checkBox = true;
        return *this;
    }

private:
    GridColumn &withFooter(Footer kind, QStringView text)
    {
        footer = kind;
        footerFormat = text.toString();
        return *this;
    }
};
