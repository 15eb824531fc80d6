/*
 * Builds one fixed listing, equal on every call, so that timings of different runs work on the
 * same data. Both image switches are on and have their addresses set, while TemplatePath keeps its
 * initial value.
 */
#pragma once

#include "engine/listing.h"

namespace bidquill::bench {

// A listing as a seller would fill it in, used to expand the benchmark templates.
inline TListing DemoListing() {
  TListing listing;
  listing.ItemName = "Antique brass desk lamp, 1930s";
  // One string with two CR LF breaks, hence three lines of text.
  listing.Description =
      "Solid brass with a green glass shade.\r\nFully working, rewired in 2019.\r\n"
      "Some wear to the base, see the pictures.";
  listing.Shipping = "Insured parcel, 12.50 EUR within the EU";
  listing.Condition = "Used, very good";
  listing.EMailAddress = "seller@example.com";
  // The caller owns the returned listing and may change it, as the dense benchmark does when it
  // puts 100,000 links here.
  listing.PictureLinks = {"http://pictures.example.com/lamp/front.jpg",
                          "http://pictures.example.com/lamp/side.jpg",
                          "http://pictures.example.com/lamp/base.jpg"};
  listing.AuctionsUrl = "http://auctions.example.com/seller/other";
  listing.BgColorCode = "#FFFFF0";
  listing.TextColorCode = "#202020";
  listing.LinkColorCode = "#0000C0";
  listing.UseBackgroundImage = true;
  listing.BackgroundImage = "http://pictures.example.com/paper.gif";
  listing.ShowImage = true;
  listing.ImageUrl = "http://pictures.example.com/lamp/main.jpg";
  return listing;
}

}  // namespace bidquill::bench
