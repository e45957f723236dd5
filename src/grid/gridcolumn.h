#pragma once

#include <QString>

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
    bool checkBox = false; // a right shown as a ticked box when not 0
};
