// Delivery of the private messages to the registered receiver.

#include "gui/main/Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <string>
#include <vector>

namespace {

using namespace zorvik::gui;

// Records every message it receives.
class TReceiver : public QObject {
 public:
  std::vector<TMessage> Received;
  // Registration lasts as long as the object: the destructor clears the handle again, so a
  // receiver on the stack of one test is never the target of messages from the next.
  TReceiver() { SetMainFormHandle(this); }
  ~TReceiver() override { SetMainFormHandle(nullptr); }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != TAppMessageEvent::EventType()) return QObject::event(Event);
    // The cast is valid only because of the type check above. The message is copied, since Qt
    // deletes a posted event once it is delivered.
    Received.push_back(static_cast<TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

std::vector<unsigned> Numbers(const std::vector<TMessage>& Messages) {
  std::vector<unsigned> n;
  for (const TMessage& m : Messages) n.push_back(m.Msg);
  return n;
}

TEST(Messages, TheNumbersOfTheTwelveMessages) {
  // Written as literals: the other tests use the names, so they would still pass if one of these
  // values shifted.
  EXPECT_EQ(WM_TARGETCHANGE, 0x0401u);
  EXPECT_EQ(WM_CALCCHANGE, 0x0405u);
  EXPECT_EQ(WM_SMOOTHCHANGE, 0x0408u);
  EXPECT_EQ(WM_TARGETSUMMARYCLOSE, 0x040Bu);
  EXPECT_EQ(WM_MENUNAMECLICK, 0x040Cu);
}

TEST(Messages, PostedArriveInOrderAfterTheRoutineSentBefore) {
  TReceiver receiver;
  int sender = 0;  // any address serves as a sender's identity
  SendMessageTargetChange(&sender, 1);
  SendMessageFoilChange(&sender, 2);
  SendMessageWindowChange(&sender, 0xFFFF);
  // Takes no sender; the message must arrive with a null one, as r[3] shows below.
  SendMessageSetupChange(40);
  SendMessageCalcChange(&sender, 4);
  SendMessageFitPerform(0);
  SendMessagePileupCalculate(2);
  SendMessageChi2Change(&sender, 1);
  SendMessageListOfCrossSectionsChange(0);
  // The same number as the first message but with a null sender: both must arrive, so posted
  // messages may not be merged.
  SendMessageTargetChange(0);
  EXPECT_TRUE(receiver.Received.empty());  // posted: the sender goes on first

  // Overtakes the ten messages still waiting in the queue.
  SendMessageSmoothChange(&sender, 2);
  ASSERT_EQ(receiver.Received.size(), 1u);  // sent: handled before the return
  EXPECT_EQ(receiver.Received[0].Msg, WM_SMOOTHCHANGE);
  EXPECT_EQ(receiver.Received[0].WParam, 2u);
  SendMessageTargetSummaryClose(&sender, 0);
  ASSERT_EQ(receiver.Received.size(), 2u);
  EXPECT_EQ(receiver.Received[1].Msg, WM_TARGETSUMMARYCLOSE);
  EXPECT_EQ(receiver.Received[1].Sender, &sender);

  // Drops the two sent messages, so that the indexes below follow the posting order from 0 to 9.
  receiver.Received.clear();
  QCoreApplication::sendPostedEvents(&receiver);
  const std::vector<unsigned> expected = {
      WM_TARGETCHANGE,    WM_FOILCHANGE, WM_WINDOWCHANGE,
      WM_SETUPCHANGE,     WM_CALCCHANGE, WM_FITPERFORM,
      WM_PILEUPCALCULATE, WM_CHI2CHANGE, WM_LISTOFCROSSSECTIONSCHANGE,
      WM_TARGETCHANGE};
  EXPECT_EQ(Numbers(receiver.Received), expected);
  const auto& r = receiver.Received;
  EXPECT_EQ(r[0].WParam, 1u);
  EXPECT_EQ(r[0].Sender, &sender);
  EXPECT_EQ(r[2].WParam, 0xFFFFu);
  EXPECT_EQ(r[3].WParam, 40u);
  EXPECT_EQ(r[3].Sender, nullptr);
  EXPECT_EQ(r[5].Sender, nullptr);
  EXPECT_EQ(r[9].Sender, nullptr);
}

TEST(Messages, EachMenuPathClickKeepsItsOwnText) {
  TReceiver receiver;
  std::string path = "Setup > Experiment";
  SendMessageMenuNameClick(path);
  // The string is changed and later cleared before anything is delivered, so each message must
  // hold its own copy of the text.
  path = "Experiment: More options > Detector type";
  SendMessageMenuNameClick(path);
  path.clear();
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(receiver.Received.size(), 2u);
  EXPECT_EQ(receiver.Received[0].Msg, WM_MENUNAMECLICK);
  EXPECT_EQ(receiver.Received[0].Text, "Setup > Experiment");
  EXPECT_EQ(receiver.Received[1].Text, "Experiment: More options > Detector type");
}

TEST(Messages, WithoutAReceiverNothingHappens) {
  { TReceiver receiver; }
  EXPECT_EQ(MainFormHandle(), nullptr);
  SendMessageSmoothChange(nullptr, 1);
  SendMessageTargetChange(0);
  SendMessageMenuNameClick("Setup > Experiment");
  QCoreApplication::sendPostedEvents();
}

TEST(Messages, ADestroyedReceiverCountsAsNone) {
  // A plain QObject does not clear the handle in its destructor as TReceiver does, so the null
  // must come from the registration itself noticing the deletion.
  auto* receiver = new QObject;
  SetMainFormHandle(receiver);
  delete receiver;
  EXPECT_EQ(MainFormHandle(), nullptr);
  SendMessageTargetSummaryClose(nullptr, 0);  // would reach freed memory otherwise
}

}  // namespace
