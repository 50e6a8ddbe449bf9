/*
 * Exercises TCollection: where items land, how IDs are given out, and which Update and Notify
 * calls are made for each change. TLoggingCollection records every Update and Notify call as a
 * short string, so a test can compare the exact sequence a change produced. Captions reads the
 * items back in index order. The tests cover add, insert, delete and move, nested BeginUpdate and
 * EndUpdate, Assign and Clear, moving an item to another collection, and an item class with no way
 * to create items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers_fixtures.h"

namespace {

// Logs Update and Notify calls.
class TLoggingCollection : public TCollection {
 public:
  TLoggingCollection() : TCollection(TTestItem::StaticClass()) {}
  void Update(TCollectionItem* Item) override {
    // A null item means the whole collection changed, which is logged as "update all".
    Log.push_back(Item ? "update " + Item->DisplayName() : "update all");
  }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // The array is indexed by the notification value, so it relies on the enum's order being
    // added, extracting, deleting.
    static const char* names[] = {"added", "extracting", "deleting"};
    Log.push_back(std::string(names[Action]) + " " + std::to_string(Item->ID()));
  }
  std::vector<std::string> Log;
};

std::vector<std::string> Captions(TCollection& c) {
  std::vector<std::string> r;
  for (int i = 0; i < c.Count(); ++i) r.push_back(static_cast<TTestItem*>(c.Items(i))->Caption());
  return r;
}

}  // namespace

TEST(Collection, AddInsertDeleteAndIds) {
  TLoggingCollection c;
  auto* a = static_cast<TTestItem*>(c.Add());
  a->SetCaption("a");
  auto* b = static_cast<TTestItem*>(c.Add());
  b->SetCaption("b");
  auto* x = static_cast<TTestItem*>(c.Insert(0));
  x->SetCaption("x");
  EXPECT_EQ(Captions(c), (std::vector<std::string>{"x", "a", "b"}));
  EXPECT_EQ(a->ID(), 0);
  // IDs follow creation order, not position: x was inserted at index 0 but created third, so its
  // ID is 2.
  EXPECT_EQ(x->ID(), 2);
  EXPECT_EQ(c.FindItemID(1), b);
  EXPECT_EQ(x->Index(), 0);
  EXPECT_EQ(x->Collection(), &c);
  c.Log.clear();
  c.Delete(1);
  EXPECT_EQ(Captions(c), (std::vector<std::string>{"x", "b"}));
  // Deleting runs deleting, then extracting, then one update for the whole collection.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"deleting 0", "extracting 0", "update all"}));
  EXPECT_THROW(c.Items(2), EListError);
  EXPECT_THROW(c.Delete(-1), EListError);
  EXPECT_THROW(c.Insert(5), EListError);
  // ID 0 is not reused after its item is deleted.
  EXPECT_EQ(c.FindItemID(0), nullptr);
}

TEST(Collection, SetIndexMovesTheItemAndReportsAChangeOfAll) {
  TLoggingCollection c;
  for (const char* s : {"a", "b", "c", "d"}) static_cast<TTestItem*>(c.Add())->SetCaption(s);
  c.Log.clear();
  // Moving index 0 to index 2 shifts the items in between down by one: a b c d becomes b c a d.
  c.Items(0)->SetIndex(2);
  EXPECT_EQ(Captions(c), (std::vector<std::string>{"b", "c", "a", "d"}));
  c.Items(3)->SetIndex(0);
  EXPECT_EQ(Captions(c), (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_EQ(c.Log, (std::vector<std::string>{"update all", "update all"}));
  // With four items, index 4 is out of range; the failed move must leave the order unchanged.
  EXPECT_THROW(c.Items(0)->SetIndex(4), EListError);
  EXPECT_EQ(Captions(c), (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST(Collection, ItemChangeReportsTheItemAndUpdatesNestUntilTheOuterEnd) {
  TLoggingCollection c;
  auto* a = static_cast<TTestItem*>(c.Add());
  c.Log.clear();
  a->SetCaption("first");
  EXPECT_EQ(c.Log, (std::vector<std::string>{"update first"}));
  c.Log.clear();
  c.BeginUpdate();
  c.BeginUpdate();
  a->SetWidth(3);
  c.Add();
  c.EndUpdate();
  // After the inner EndUpdate the count is still 1, so the width change and the add are held back;
  // only the membership notice has come through.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added 1"}));  // notices of membership still arrive; updates wait
  c.EndUpdate();
  // The held-back changes arrive as one update of the whole collection, not as "update first".
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added 1", "update all"}));
  c.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(c.UpdateCount(), 0);
}

TEST(Collection, ClearIsOneUpdateAndAssignCopiesItems) {
  TLoggingCollection c;
  for (const char* s : {"a", "b", "c"}) static_cast<TTestItem*>(c.Add())->SetCaption(s);
  TLoggingCollection copy;
  copy.Add();
  copy.Log.clear();
  copy.Assign(&c);
  EXPECT_EQ(Captions(copy), Captions(c));
  EXPECT_EQ(copy.Log.back(), "update all");
  // Assign replaces copy's existing item and reports the change once, at the end.
  EXPECT_EQ(std::count(copy.Log.begin(), copy.Log.end(), "update all"), 1);
  c.Log.clear();
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(std::count(c.Log.begin(), c.Log.end(), "update all"), 1);
  TStringList s;
  EXPECT_THROW(c.Assign(&s), EConvertError);
}

TEST(Collection, ItemMovesBetweenCollectionsAndDisplayName) {
  TLoggingCollection a, b;
  auto* it = static_cast<TTestItem*>(a.Add());
  // With no caption set, DisplayName falls back to the item's class name.
  EXPECT_EQ(it->DisplayName(), "TTestItem");
  it->SetCaption("Shown");
  EXPECT_EQ(it->DisplayName(), "Shown");
  it->SetCollection(&b);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(it->Collection(), &b);
  // Deleting an item removes it from the collection it belongs to at that time.
  delete it;
  EXPECT_EQ(b.Count(), 0);
}

TEST(Collection, ItemClassWithoutFactoryIsRefused) {
  TCollection c(TPersistent::StaticClass());
  // A collection whose item class cannot create items refuses Add and stays empty.
  EXPECT_THROW(c.Add(), EInvalidOperation);
  EXPECT_EQ(c.Count(), 0);
}
