/*
 * Checks that a LabeledEdit keeps its label to the left of the box and centred on its height when
 * the box, the label or the spacing changes, and that the label follows the box's visibility and
 * enabled state. Each test declares the parent before the edit, so the edit is destroyed first and
 * the parent never deletes a child that lives on the stack.
 */
#include "app/labeled_edit.h"

#include "tests/app_test_support.h"

namespace {

// left = box left - label width - spacing; top = box top + (box height -
// label height) / 2, rounded toward zero.
QPoint ExpectedLabelPlace(const jichuan::LabeledEdit& box) {
  // Uses the label's current size because the width of real text depends on the font.
  const QLabel& label = *box.EditLabel();
  return {box.x() - label.width() - box.LabelSpacing(),
          box.y() + (box.height() - label.height()) / 2};
}

}  // namespace

class LabeledEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs the slot of the same name without _data once for each row. Designed values: 96 -
  // 48 - 3 = 45 and 24 + (21 - 13) / 2 = 28.
  void LabelFollowsTheBox_data() {
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("designed values")
        << QRect(96, 24, 273, 21) << QSize(48, 13) << 3 << QPoint(45, 28);
    QTest::newRow("box moved") << QRect(200, 100, 273, 21) << QSize(48, 13) << 3
                               << QPoint(149, 104);
    QTest::newRow("box taller, odd difference")
        << QRect(96, 24, 273, 30) << QSize(48, 13) << 3 << QPoint(45, 32);
    // (10 - 13) / 2 is -1, giving 23; rounding down would give 22.
    QTest::newRow("label taller than the box: rounds toward zero")
        << QRect(96, 24, 273, 10) << QSize(48, 13) << 3 << QPoint(45, 23);
    QTest::newRow("label wider") << QRect(96, 24, 273, 21) << QSize(80, 13) << 3 << QPoint(13, 28);
    QTest::newRow("wider spacing")
        << QRect(96, 24, 273, 21) << QSize(48, 13) << 10 << QPoint(38, 28);
  }
  void LabelFollowsTheBox() {
    QFETCH(QRect, box);
    QFETCH(QSize, label);
    QFETCH(int, spacing);
    QFETCH(QPoint, place);
    QWidget parent;
    jichuan::LabeledEdit edit(&parent);
    parent.show();  // a hidden widget learns of its moves only when shown; see below
    // Differs from the box in every row, so the last setGeometry is a real change.
    edit.setGeometry(0, 0, 50, 20);
    edit.EditLabel()->resize(label);
    edit.SetLabelSpacing(spacing);
    edit.setGeometry(box);
    QCOMPARE(edit.EditLabel()->pos(), place);
  }

  void LabelIsPlacedWhenFirstShown() {
    QWidget parent;
    jichuan::LabeledEdit edit(&parent);
    edit.EditLabel()->resize(48, 13);
    edit.setGeometry(96, 24, 273, 21);
    parent.show();
    QCOMPARE(edit.EditLabel()->pos(), QPoint(45, 28));
  }

  void LabelFollowsItsOwnSize() {
    QWidget parent;
    jichuan::LabeledEdit edit(&parent);
    parent.show();
    edit.setGeometry(96, 24, 273, 21);
    edit.EditLabel()->setText(QStringLiteral("关键词："));
    // The box is not touched here, so the label's own resize has to bring about the new placement.
    edit.EditLabel()->adjustSize();
    QCOMPARE(edit.EditLabel()->pos(), ExpectedLabelPlace(edit));
    const QPoint before = edit.EditLabel()->pos();
    edit.EditLabel()->setText(QStringLiteral("一个长得多的关键词标签："));
    edit.EditLabel()->adjustSize();
    QCOMPARE(edit.EditLabel()->pos(), ExpectedLabelPlace(edit));
    // Proves that the longer text really widened the label and moved it.
    QVERIFY(edit.EditLabel()->x() < before.x());
  }

  void LabelSharesTheBoxParentVisibilityAndState() {
    QWidget parent;
    jichuan::LabeledEdit edit(&parent);
    // The label is the box's sibling, and Qt passes hiding and disabling on to children only, so
    // the box must forward both.
    QCOMPARE(edit.EditLabel()->parentWidget(), &parent);
    QCOMPARE(edit.EditLabel()->buddy(), &edit);
    parent.show();
    QVERIFY(edit.EditLabel()->isVisible());
    edit.hide();
    QVERIFY(!edit.EditLabel()->isVisible());
    edit.show();
    QVERIFY(edit.EditLabel()->isVisible());
    edit.setEnabled(false);
    QVERIFY(!edit.EditLabel()->isEnabled());
    edit.setEnabled(true);
    QVERIFY(edit.EditLabel()->isEnabled());
  }
};

JICHUAN_APP_TEST_MAIN(LabeledEditTest)
#include "labeled_edit_test.moc"
