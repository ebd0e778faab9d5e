/*
 * Lets tests drive the platform's Application without a screen. The application runs on a backend
 * that notes the arguments of list, search and multi-select prompts, then passes them to the
 * headless backend, which supplies the answer. Tests register the prompts they expect beforehand,
 * and the teardown fails a test that leaves one of them pending.
 */
#pragma once

#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"

#include <gtest/gtest.h>

// The headless backend, also keeping which fields each list was offered with.
class RecordingBackend : public platform::ui::HeadlessBackend {
public:
    QStringList lastListFields;
    QStringList lastMultiSelectRows;
    QList<int> lastMultiSelectChecked;

    std::optional<int> pickList(const QString& title, platform::data::RecordSet& rows,
                                const QStringList& fieldNames) override
    {
        lastListFields = fieldNames;
        return HeadlessBackend::pickList(title, rows, fieldNames);
    }
    std::optional<int> search(const QString& title, platform::data::RecordSet& rows,
                              const QStringList& fieldNames) override
    {
        lastListFields = fieldNames;
        return HeadlessBackend::search(title, rows, fieldNames);
    }
    std::optional<QList<int>> multiSelect(const QString& title, const QStringList& rows,
                                          const QList<int>& checked) override
    {
        lastMultiSelectRows = rows;
        lastMultiSelectChecked = checked;
        return HeadlessBackend::multiSelect(title, rows, checked);
    }
};

class HeadlessTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(backend.pendingExpectations(), 0); }

    // Branches: CDFILIAL "Código", NMFILIAL "Nome", CDSEGMER not shown.
    static void fillBranches(platform::data::RecordSet& rows, int count = 3)
    {
        // A set that already has fields keeps them, so filling it twice does not define the
        // columns twice.
        if (rows.fieldCount() == 0) {
            platform::data::FieldDef code;
            code.name = "CDFILIAL";
            code.size = 4;
            code.label = "Código";
            platform::data::FieldDef name;
            name.name = "NMFILIAL";
            name.size = 30;
            name.label = "Nome";
            platform::data::FieldDef segment;
            segment.name = "CDSEGMER";
            segment.size = 5;
            segment.visible = false;
            rows.addField(code);
            rows.addField(name);
            rows.addField(segment);
        }
        platform::data::DataPacket packet;
        // Taking the definitions back from the set keeps the packet's columns in the set's own
        // order.
        for (int i = 0; i < rows.fieldCount(); ++i)
            packet.fields.append(rows.field(i).def());
        const QStringList names = {"Matriz", "Filial Norte", "Filial Sul", "Filial Leste"};
        // There are four names, so count must lie between 0 and 4. Codes are padded to four
        // digits: i = 0 gives "0001" with "Matriz".
        for (int i = 0; i < count; ++i)
            packet.rows.append({QString("%1").arg(i + 1, 4, 10, QChar('0')), names[i], "SEG"});
        rows.setData(packet);
    }

    // Must stay declared before app, which is constructed from it and is destroyed first.
    RecordingBackend backend;
    platform::ui::Application app{backend};
};
