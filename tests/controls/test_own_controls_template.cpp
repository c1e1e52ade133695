/*
 * Writes a dialog template naming COwnComboBox and COwnStatic, loads it with the template loader
 * after RegisterOwnControls, and checks that each control id yields the expected class with its
 * geometry and properties. A COwnStatic given a title comes out as a group box, one given text and
 * an alignment as a plain caption.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "controls/OwnComboBox.h"
#include "controls/OwnControls.h"
#include "controls/OwnStatic.h"
#include "platform/DialogTemplate.h"

namespace {

// Three controls under page id 130: the list 1059, the static "general" with a title property and
// the static "project" with text and right, vertically centred alignment.
constexpr const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Page</class>
 <widget class="QDialog" name="Page">
  <property name="ctrlId" stdset="0"><number>130</number></property>
  <widget class="COwnComboBox" name="list">
   <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>24</height></rect></property>
   <property name="ctrlId" stdset="0"><number>1059</number></property>
  </widget>
  <widget class="COwnStatic" name="general">
   <property name="geometry"><rect><x>10</x><y>40</y><width>200</width><height>80</height></rect></property>
   <property name="title"><string>Allgemein</string></property>
   <property name="ctrlId" stdset="0"><number>1456</number></property>
  </widget>
  <widget class="COwnStatic" name="project">
   <property name="geometry"><rect><x>10</x><y>130</y><width>200</width><height>20</height></rect></property>
   <property name="text"><string>Projekt</string></property>
   <property name="alignment"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>
   <property name="ctrlId" stdset="0"><number>1458</number></property>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>COwnComboBox</class><extends>QComboBox</extends><header>controls/OwnComboBox.h</header></customwidget>
  <customwidget><class>COwnStatic</class><extends>QLabel</extends><header>controls/OwnStatic.h</header></customwidget>
 </customwidgets>
</ui>
)";

TEST(OwnControlsTemplate, TemplateLoaderCreatesOurClasses) {
    RegisterOwnControls();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("130.ui"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
    }
    QString error;
    std::unique_ptr<QWidget> page(plat::LoadTemplateFile(path, nullptr, false, &error));
    // The error string passed to the loader is printed when loading fails.
    ASSERT_TRUE(page) << error.toStdString();

    auto* list = qobject_cast<COwnComboBox*>(plat::FindControl(page.get(), 1059));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 200, 24));

    auto* general = qobject_cast<COwnStatic*>(plat::FindControl(page.get(), 1456));
    ASSERT_NE(general, nullptr);
    // The title property alone makes this one a group box; "project" below, given text instead, is
    // not.
    EXPECT_TRUE(general->IsGroupBox());
    EXPECT_EQ(general->text(), QStringLiteral("Allgemein"));

    auto* project = qobject_cast<COwnStatic*>(plat::FindControl(page.get(), 1458));
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(project->IsGroupBox());
    EXPECT_EQ(project->text(), QStringLiteral("Projekt"));
    EXPECT_EQ(project->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace
