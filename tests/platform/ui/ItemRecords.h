/*
 * Builds a record set in memory for tests: it declares the fields, copies their definitions into a
 * packet, adds the requested number of rows and loads the packet in one go.
 */
#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/RecordSet.h"

#include <memory>

// A small item record set: code, name, unit, quantity (Brazilian display), date.
inline std::unique_ptr<platform::data::RecordSet> makeItems(int rows)
{
    using namespace platform::data;
    auto items = std::make_unique<RecordSet>("cdsItemRetAcab");
    items->addField(
        {.name = "CDARVPROD", .type = FieldType::String, .size = 20, .label = "Código"});
    items->addField({.name = "NMPRODUTO", .type = FieldType::String, .size = 50, .label = "Nome"});
    items->addField({.name = "QTTOTLANCTO",
                     .type = FieldType::Float,
                     .label = "Qtde",
                     .displayFormat = "#,##0.000",
                     .maximum = 999999999.999});
    items->addField({.name = "VRTOTLANCTO", .type = FieldType::Float, .displayFormat = "#,##0.00"});
    items->addField({.name = "DTLANCMOVI", .type = FieldType::DateTime});
    DataPacket packet;
    // Taking the definitions from the fields keeps the packet in step with them. The values of a
    // row must follow the same order as the addField calls.
    for (int i = 0; i < items->fieldCount(); ++i)
        packet.fields.append(items->field(i).def());
    // Row 2 becomes "01.002", "Componente 2", 2000.0, 0.0 and 2 March 2026. The row number is also
    // the day, so more than 31 rows would give invalid dates; zero rows give an empty set with its
    // fields.
    for (int i = 1; i <= rows; ++i)
        packet.rows.append({QString("01.00%1").arg(i), QString("Componente %1").arg(i), 1000.0 * i,
                            0.0, QDateTime(QDate(2026, 3, i), QTime(0, 0))});
    items->setData(packet);
    return items;
}
