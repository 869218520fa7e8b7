/*
 * Drives a BodyStream from both ends: offer, finish, fail and cancel on the producer's side, read
 * with a reply callback on the reader's. Replies are collected in a Reads, so a test can tell a
 * read that was answered at once from one still waiting. The cases follow the order that must
 * hold: buffered bytes first, then the end or the error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <ostrel/host/body_stream.hpp>

namespace ostrel::host {
namespace {

using nlohmann::json;

// Every reply a reader got, in order.
struct Reads {
  std::vector<Result<json>> answers;
  // The callback holds a pointer to this object, so the Reads must stay alive and in place until
  // the reply has been called.
  Reply reply() {
    return [this](Result<json> answer) { answers.push_back(std::move(answer)); };
  }
  // Needs at least one answer, and the newest one must be a success.
  const json& last() const { return answers.back().value(); }
};

json bytes(std::initializer_list<int> values) { return json(std::vector<int>(values)); }

TEST(BodyFrameTest, PieceEndsWithZeroAndTheEndIsTheSingleByteOne) {
  // The last number tells the frames apart: 0 closes a piece and 1 marks the end. A piece holding
  // the single byte 1 is [1, 0], so it can't be mistaken for the end, which is [1]. The byte 0xff
  // must come out as 255, not as a negative number.
  EXPECT_EQ(body_piece_frame("\x01\xff"), bytes({1, 255, 0}));
  EXPECT_EQ(body_piece_frame(""), bytes({0}));
  EXPECT_EQ(body_end_frame(), bytes({1}));
}

TEST(BodyStreamTest, ReadsPiecesThenTheEnd) {
  // Pieces hold at most 2 bytes here, so `abc` takes two reads and the third read gets the end.
  BodyStream stream(1024, 2);
  Reads reads;
  ASSERT_TRUE(stream.offer("abc"));
  stream.finish();
  for (int i = 0; i < 3; ++i) stream.read(reads.reply());
  ASSERT_EQ(reads.answers.size(), 3u);
  EXPECT_EQ(reads.answers[0].value(), bytes({'a', 'b', 0}));
  EXPECT_EQ(reads.answers[1].value(), bytes({'c', 0}));
  EXPECT_EQ(reads.answers[2].value(), bytes({1}));
  EXPECT_TRUE(stream.delivered_end());
}

TEST(BodyStreamTest, AReadWithNothingBufferedWaitsForTheNextBytes) {
  BodyStream stream;
  Reads reads;
  stream.read(reads.reply());
  EXPECT_TRUE(reads.answers.empty());
  stream.offer("x");
  ASSERT_EQ(reads.answers.size(), 1u);
  EXPECT_EQ(reads.last(), bytes({'x', 0}));

  stream.read(reads.reply());
  // Finishing answers the read that is already waiting; otherwise the reader would hang at the end
  // of a body.
  stream.finish();
  ASSERT_EQ(reads.answers.size(), 2u);
  EXPECT_EQ(reads.last(), bytes({1}));
}

TEST(BodyStreamTest, OnlyOneReadMayWait) {
  BodyStream stream;
  Reads first;
  Reads second;
  stream.read(first.reply());
  stream.read(second.reply());
  // The second read is refused at once, and the first keeps its place.
  ASSERT_EQ(second.answers.size(), 1u);
  EXPECT_FALSE(second.answers[0].ok());
  EXPECT_TRUE(first.answers.empty());
}

TEST(BodyStreamTest, AFullBufferHoldsTheProducerBackUntilARead) {
  BodyStream stream(4, 4);
  Reads reads;
  EXPECT_TRUE(stream.offer("abcd"));
  EXPECT_FALSE(stream.offer("ef"));  // not taken: offered again later
  // This read returns true after an offer was turned away, the sign that the producer may try
  // again. The later read returns false, since no offer was refused in between.
  EXPECT_TRUE(stream.read(reads.reply()));
  EXPECT_TRUE(stream.offer("ef"));
  EXPECT_FALSE(stream.read(reads.reply()));
  ASSERT_EQ(reads.answers.size(), 2u);
  EXPECT_EQ(reads.answers[0].value(), bytes({'a', 'b', 'c', 'd', 0}));
  EXPECT_EQ(reads.answers[1].value(), bytes({'e', 'f', 0}));
}

TEST(BodyStreamTest, BytesBeforeAFailureStillArriveThenTheError) {
  BodyStream stream;
  Reads reads;
  stream.offer("ok");
  stream.fail("connection reset");
  stream.read(reads.reply());
  stream.read(reads.reply());
  ASSERT_EQ(reads.answers.size(), 2u);
  EXPECT_EQ(reads.answers[0].value(), bytes({'o', 'k', 0}));
  ASSERT_FALSE(reads.answers[1].ok());
  EXPECT_EQ(reads.answers[1].error().message, "connection reset");
}

TEST(BodyStreamTest, CancelFailsTheWaitingReadAndDropsLaterBytes) {
  BodyStream stream;
  Reads reads;
  stream.offer("buffered");
  stream.read(reads.reply());
  stream.read(reads.reply());
  stream.cancel("Request cancelled");
  // After a cancel the offer is still reported as taken, so a producer isn't held back by a reader
  // that has gone, but the bytes reach nobody.
  EXPECT_TRUE(stream.offer("late"));
  stream.read(reads.reply());
  ASSERT_EQ(reads.answers.size(), 3u);
  EXPECT_EQ(reads.answers[1].error().message, "Request cancelled");
  EXPECT_EQ(reads.answers[2].error().message, "Request cancelled");
}

}  // namespace
}  // namespace ostrel::host
